// The faces of a topology picked out by where their tessellation lies.
#pragma once

#include "VyrMathPoint.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"

#include <functional>
#include <vector>

// The faces with a tessellation all of whose nodes pass the test, in the manager's order.
inline std::vector<VyrQelTopFace*> FacesWhere(VyrQelTopManager* manager,
                                              const std::function<bool(const VyrMathPoint&)>& in)
{
  std::vector<VyrQelTopFace*> faces;
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = face->GetNext())
  {
    VyrQelTessFace* tess = face->GetTessFace();
    if (!tess || tess->GetNumberOfNodes() < 3)
      continue;
    bool all = true;
    for (int k = 0; k < tess->GetNumberOfNodes() && all; ++k)
      all = in(VyrMathPoint(tess->GetNodes()[k].Position()));
    if (all)
      faces.push_back(face);
  }
  return faces;
}
