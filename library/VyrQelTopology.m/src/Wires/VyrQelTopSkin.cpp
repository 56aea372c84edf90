#include "VyrQelTopSkin.h"

#include "VyrMarshal.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrResult.h"

#include <memory>

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopSkin::VyrQelTopSkin(VyrQelTopManagerAlgorithms*, unsigned char)
{
  _Faces = std::make_unique<VyrQelListOfTopologicalObject>();
  VYR_NOT_YET("wires and skins");
}

VyrQelTopSkin::~VyrQelTopSkin() = default;

unsigned char VyrQelTopSkin::IsEqual(const VyrQelTopSkin*) const
{
  VYR_NOT_YET("wires and skins");
  return 0;
}

void VyrQelTopSkin::AddFace(const VyrQelTopFace*) { VYR_NOT_YET("wires and skins"); }

void VyrQelTopSkin::AddFaces(const VyrQelListOfTopologicalObject&) { VYR_NOT_YET("wires and skins"); }

void VyrQelTopSkin::RemoveFace(const VyrQelTopFace*) { VYR_NOT_YET("wires and skins"); }

void VyrQelTopSkin::Reset() { VYR_NOT_YET("wires and skins"); }

int VyrQelTopSkin::GetNbFaces() const
{
  VYR_NOT_YET("wires and skins");
  return int{};
}

VyrQelTopFace* VyrQelTopSkin::GetFace(int) const
{
  VYR_NOT_YET("wires and skins");
  return nullptr;
}

VyrQelTopFace* const* VyrQelTopSkin::GetListOfFaces(int&) const
{
  VYR_NOT_YET("wires and skins");
  return nullptr;
}

int VyrQelTopSkin::IsIn(const VyrQelTopFace*) const
{
  VYR_NOT_YET("wires and skins");
  return int{};
}

int VyrQelTopSkin::AreIn(const VyrQelTopSkin*) const
{
  VYR_NOT_YET("wires and skins");
  return int{};
}

double VyrQelTopSkin::GetArea() const
{
  VYR_NOT_YET("wires and skins");
  return -1.0;
}

void VyrQelTopSkin::GetVolumes(VyrQelListOfTopologicalObject&) const { VYR_NOT_YET("wires and skins"); }

HRESULT VyrQelTopSkin::GetAllEdges(VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&, int) const
{
  return VYR_NOT_YET("wires and skins");
}

void VyrQelTopSkin::Compute() { VYR_NOT_YET("wires and skins"); }

const VyrQelArrayOfPtr* VyrQelTopSkin::GetBoundaryWires()
{
  VYR_NOT_YET("wires and skins");
  return nullptr;
}

void VyrQelTopSkin::GetBoundaryWires(VyrQelTopWire**&, int&) { VYR_NOT_YET("wires and skins"); }

int VyrQelTopSkin::GetNbBoundaryWires()
{
  VYR_NOT_YET("wires and skins");
  return int{};
}

int VyrQelTopSkin::GetNbBoundaryEdges()
{
  VYR_NOT_YET("wires and skins");
  return int{};
}

VyrQelTopWire* VyrQelTopSkin::GetExternalContour()
{
  VYR_NOT_YET("wires and skins");
  return nullptr;
}

unsigned char VyrQelTopSkin::IsBoundary(const VyrQelTopEdge*) const
{
  VYR_NOT_YET("wires and skins");
  return 0;
}

int VyrQelTopSkin::ComputeNumberOfCorners(double)
{
  VYR_NOT_YET("wires and skins");
  return int{};
}

HRESULT VyrQelTopSkin::GetEdgeUse(VyrQelTopWire*, int, VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("wires and skins");
}

VyrQelTopEdgeUse* VyrQelTopSkin::GetEdgeUse(VyrQelTopEdge*, int, unsigned char)
{
  VYR_NOT_YET("wires and skins");
  return nullptr;
}

void VyrQelTopSkin::Dump() const { VYR_NOT_YET("wires and skins"); }

void VyrQelTopSkin::CorrectOrientation(VyrQelTopWire*&) { VYR_NOT_YET("wires and skins"); }

void VyrQelTopSkin::ResetBoundaries() { VYR_NOT_YET("wires and skins"); }
