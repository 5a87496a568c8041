#pragma once

namespace zanto {

// Gives Qt the accessible forms of our own widgets, through one factory: the draw grid as a
// table, the panels and labels as ReaderParts marks them, the pit as its announcer tells it.
// Called before the window is made; calling it again changes nothing.
void ServeScreenReaders();

} // namespace zanto
