#pragma once

// Helpers more than one window-layer test needs.

#include "PanelDrag.h"
#include "VersionInfoBlock.h"

#include <QMimeData>

#include <memory>
#include <string>
#include <vector>

namespace zanto::test {

// What the control panel's drag carries.
inline std::unique_ptr<QMimeData> PanelData()
{
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(kPanelMimeType), QByteArray());
    return data;
}

// A version-information block of these values, as the build writes one.
inline std::string Block(const std::vector<versioninfo::StringValue>& values)
{
    std::string block;
    versioninfo::WriteBlock(values, [&block](char c) { block.push_back(c); });
    return block;
}

} // namespace zanto::test
