#pragma once

// Faster ways to paint parts of the pit picture, each giving the pixels the plain painter
// gives where its condition holds, the span filler all but along the walls' slanted edges.
// What they assume of Qt is in RasterRules.h; the renderer and its tests reach them all
// through this header.

#include "FaceFill.h"            // faces at whole screen pixels (rule 1)
#include "HiddenCubes.h"         // cubes nearer faces paint over (rules 1 and 4)
#include "PixelCopies.h"         // bitmaps and rectangles copied
#include "Stamps.h"              // outlines and faces Qt drew once (rules 2 and 3)
#include "WallFill.h"            // the walls' pieces filled row by row (rule 5)
#include "WallsAroundTopFaces.h" // the walls copied only where layer 0 leaves them seen
