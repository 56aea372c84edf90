// External edges the topology tests draw on a built plate.
#pragma once

#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrEdge.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelTopConstructData.h"
#include "VyrQelTopOperCreateExtEdgesFromVyrEdge.h"
#include "VyrQelTopWireData.h"

#include <gtest/gtest.h>

// Draws the segment from (10, 10) to (50, 10) on `plate` as one external edge; `outside` keeps the
// segment's body alive for as long as the edge needs it.
inline void DrawSegmentAcross(VyrTestBuiltTopology& plate, VyrBody_var& outside,
                              VyrHandle<VyrQelTopOperCreateExtEdgesFromVyrEdge>& create)
{
  outside = VyrBodyBuilder::Polyline({{10.0, 10.0, 0.0}, {50.0, 10.0, 0.0}});
  auto* segment = static_cast<VyrEdge*>(outside->GetCell(1, 1));
  ASSERT_NE(segment, nullptr);
  VyrQelPath* segmentPath = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(outside.operator->(), segmentPath), S_OK);
  create.Attach(new VyrQelTopOperCreateExtEdgesFromVyrEdge());
  create->SetTopology(&plate.topology);
  create->SetOperands(segment, segmentPath, nullptr, 1e20, 7, 0, 0, 1, VyrQelTopConstructData(),
                      VyrQelTopWireData());
  segmentPath->Release();
  ASSERT_EQ(create->Execute(), S_OK);
  ASSERT_EQ(create->GetCreatedEdges().Size(), 1);
}
