// The kinds of a topology vertex: how its edges meet, which tells the unzipper and the fillers what
// to do there. The values are fixed; 11 is "not classified yet".
#pragma once

#include <cstdint>

namespace VyrQelInflate3DVertexKind
{
constexpr std::int32_t kToClassify = 11;  // set on both ends of every new edge
constexpr std::int32_t kOpenEnd = 7;      // end of a free or traced edge at an open-boundary node
constexpr std::int32_t kDeadEnd = 8;      // end of a free edge away from an open boundary
}  // namespace VyrQelInflate3DVertexKind
