/*
 * Sorts the curved faces of a body into three lists by how many faces they join smoothly and
 * whether a plane is among them. TangentNeighbours supplies the smooth neighbours of a face, and
 * Run classifies in two passes. The first pass fills the lists of three-sided and two-sided faces
 * and remembers their tags; the second adds curved faces that touch one of those. Kernel failures
 * leave Run as a VyrModellerError.
 */
#include "VyrIPvqFilletRibbonAroundRibFinder.h"

#include "VyrBody.h"
#include "VyrBodyAccess.h"
#include "VyrCell.h"
#include "VyrCellShape.h"
#include "VyrFace.h"
#include "VyrModellerError.h"
#include "VyrSurface.h"

#include <BRepLib.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <map>
#include <numbers>
#include <set>
#include <vector>

namespace
{
constexpr double kTangencyDegrees = 2.0;  // faces meeting within this angle join smoothly

// A face without a surface counts as a plane, which keeps it out of the classification. The cast
// is unchecked, so pass only cells of dimension 2.
bool IsPlane(const VyrCell* face)
{
  const VyrSurface* surface = static_cast<const VyrFace*>(face)->GetSurface();
  return !surface || surface->IsPlane();
}

// The faces joined smoothly to the face across the edges it shares with them, by tag.
std::vector<VyrCell*> TangentNeighbours(const VyrBody& body, VyrCell* face)
{
  // The kernel expects radians: 2 degrees is about 0.0349.
  const double tolerance = kTangencyDegrees * std::numbers::pi / 180.0;
  std::map<std::uint32_t, VyrCell*> found;
  VyrListPtrVyrCell edges;
  VyrBodyAccess::BorderCells(body, *face, 1, edges);
  for (VyrCell* edge : edges)
  {
    VyrListPtrVyrCell faces;
    VyrBodyAccess::IncidentCells(body, *edge, 2, faces);
    // Smoothness is defined between two faces, so free edges and edges where three or more faces
    // meet are ignored.
    if (faces.Size() != 2)
      continue;
    // These lists are numbered from 1, so the two faces are at 1 and 2 and the one that is not the
    // input is wanted.
    VyrCell* other = faces[1] == face ? faces[2] : faces[1];
    if (other == face)
      continue;
    const GeomAbs_Shape continuity =
        BRepLib::ContinuityOfFaces(TopoDS::Edge(edge->GetShape().shape), TopoDS::Face(face->GetShape().shape),
                                   TopoDS::Face(other->GetShape().shape), tolerance);
    // Keyed by tag, a neighbour sharing several smooth edges counts once, and the order does not
    // depend on pointer values. The counts in Run rely on this.
    if (continuity != GeomAbs_C0)
      found[other->GetTag()] = other;
  }
  std::vector<VyrCell*> neighbours;
  for (const auto& [tag, neighbour] : found)
    neighbours.push_back(neighbour);
  return neighbours;
}
}  // namespace

void VyrIPvqFilletRibbonAroundRibFinder::Run()
{
  _tri.RemoveAll();
  _bi.RemoveAll();
  _other.RemoveAll();
  if (!_body)
    return;
  try
  {
    std::set<std::uint32_t> ribbon;
    std::vector<std::pair<VyrCell*, std::vector<VyrCell*>>> betweens;
    for (int index = 1; index <= _body->GetNumberOfCells(2); ++index)
    {
      VyrCell* face = _body->GetCell(2, index);
      if (!face || IsPlane(face))
        continue;
      const std::vector<VyrCell*> neighbours = TangentNeighbours(*_body, face);
      const bool touchesPlane =
          std::any_of(neighbours.begin(), neighbours.end(), [](const VyrCell* other) { return IsPlane(other); });
      // Three or more smooth neighbours decide the case whether or not one is a plane; with
      // exactly two, at least one must be a plane. A face whose sole smooth neighbour is a plane
      // goes into no list.
      if (neighbours.size() >= 3)
      {
        _tri.Append(face);
        ribbon.insert(face->GetTag());
      }
      else if (neighbours.size() == 2 && touchesPlane)
      {
        _bi.Append(face);
        ribbon.insert(face->GetTag());
      }
      else if (!neighbours.empty() && !touchesPlane)
        betweens.emplace_back(face, neighbours);
    }
    // Waits until the ribbon set is complete, because a neighbour may come later in the body's
    // face order. Faces added here do not enter the set, so the result does not spread from one of
    // them to the next.
    for (const auto& [face, neighbours] : betweens)
      if (std::any_of(neighbours.begin(), neighbours.end(),
                      [&ribbon](const VyrCell* other) { return ribbon.count(other->GetTag()) > 0; }))
        _other.Append(face);
  }
  catch (const Standard_Failure& failure)
  {
    throw VyrModellerError(std::string("fillet ribbons around ribs: ") + failure.GetMessageString());
  }
}

VyrIPvqFilletRibbonAroundRibFinder* VyrPvqCreateFilletRibbonAroundRibFinder(VyrGeoFactory* /*factory*/,
                                                                            VyrSoftwareConfiguration* /*configuration*/,
                                                                            VyrBody* body)
{
  if (!body)
    return nullptr;
  return new VyrIPvqFilletRibbonAroundRibFinder(body);
}
