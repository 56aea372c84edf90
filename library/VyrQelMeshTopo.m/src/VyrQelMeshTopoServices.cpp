/*
 * Flattens a mesh part into plain arrays of coordinates, triangles and quadrangles. Nodes are
 * numbered in a first pass through a temporary work value on each node, and the element arrays are
 * then filled by reading those numbers back.
 */
#include "VyrQelMeshTopoServices.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelElement.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelNode.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWorkAccess.h"
#include "VyrTrace.h"

#include <new>
#include <vector>

namespace
{
template <typename... Args>
void Print(const char* format, Args... args)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, args...);
}
}  // namespace

// On S_OK the caller owns the arrays and must release them with delete[]; an array without
// elements stays null. A part without nodes gives S_FALSE with all outputs empty.
HRESULT VyrQelMeshTopoServices::ImportMesh(VyrIQelMeshPart* part, int& nbNodes, double*& coordinates, int& nbTrias,
                                           int*& trias, int& nbQuads, int*& quads)
{
  nbNodes = nbTrias = nbQuads = 0;
  coordinates = nullptr;
  trias = quads = nullptr;
  if (!part)
    return E_INVALIDARG;
  Print("\nImportMesh:\n");
  VyrIQelMesh* mesh = part->GetMeshManager() ? part->GetMesh() : nullptr;
  if (!mesh)
    return VYR_FAIL("the mesh part has no mesh");
  VyrQelWorkAccess work(mesh, VyrQelNodeWork);
  if (!work.IsValid() || FAILED(work.InitializeAsInt(0)))
    return VYR_FAIL("the node work access could not be set up");

  int count = 0;
  // Numbers start at 1, so that 0 can stand for no node.
  for (VyrQelNode* node : VyrQelMeshPartNodeIter(part))
    work.SetWork(node, ++count);
  Print("  NbNodes = %d\n", count);
  if (count == 0)
    return S_FALSE;

  VyrIQelConnectivity* tr3 = VyrQelConnectivityServices::GetConnectivity("TR3");
  VyrIQelConnectivity* tr6 = VyrQelConnectivityServices::GetConnectivity("TR6");
  VyrIQelConnectivity* qd4 = VyrQelConnectivityServices::GetConnectivity("QD4");
  VyrIQelConnectivity* qd8 = VyrQelConnectivityServices::GetConnectivity("QD8");
  std::vector<VyrQelElement*> triangles, quadrangles;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
  {
    VyrIQelConnectivity* connectivity = element->GetConnectivity();
    // The null test matters because a failed lookup above could otherwise equal an element without
    // connectivity. Elements of other kinds are skipped.
    if (connectivity && (connectivity == tr3 || connectivity == tr6))
      triangles.push_back(element);
    else if (connectivity && (connectivity == qd4 || connectivity == qd8))
      quadrangles.push_back(element);
  }

  coordinates = new (std::nothrow) double[3 * static_cast<std::size_t>(count)];
  if (!triangles.empty())
    trias = new (std::nothrow) int[3 * triangles.size()];
  if (!quadrangles.empty())
    quads = new (std::nothrow) int[4 * quadrangles.size()];
  if (!coordinates || (!triangles.empty() && !trias) || (!quadrangles.empty() && !quads))
  {
    delete[] coordinates;
    delete[] trias;
    delete[] quads;
    coordinates = nullptr;
    trias = quads = nullptr;
    // The node numbers are cleared here and on success, so that they do not outlive the import.
    work.InitializeAsInt(0);
    return E_OUTOFMEMORY;
  }
  int k = 0;
  // This pass must visit the nodes in the order of the numbering pass: node n has its coordinates
  // at 3 * (n - 1).
  for (VyrQelNode* node : VyrQelMeshPartNodeIter(part))
  {
    for (int c = 0; c < 3; ++c)
      coordinates[3 * k + c] = node->GetCoordinates()[c];
    ++k;
  }
  auto fill = [&work](const std::vector<VyrQelElement*>& elements, int width, int* out) {
    for (std::size_t e = 0; e < elements.size(); ++e)
      for (int c = 0; c < width; ++c)
      {
        // Only the first three or four nodes are read, so the further nodes of TR6 and QD8 are
        // ignored. Triangle 1, corner 2 lands at 1 * 3 + 2 = 5.
        VyrQelNode* node = c < elements[e]->GetNumberOfNodes() ? elements[e]->GetNode(c) : nullptr;
        out[e * static_cast<std::size_t>(width) + static_cast<std::size_t>(c)] = node ? work.GetWork(node) : 0;
      }
  };
  nbNodes = count;
  if (!triangles.empty())
  {
    fill(triangles, 3, trias);
    nbTrias = static_cast<int>(triangles.size());
    Print("  NbTrias = %d\n", nbTrias);
  }
  if (!quadrangles.empty())
  {
    fill(quadrangles, 4, quads);
    nbQuads = static_cast<int>(quadrangles.size());
    Print("  NbQuads = %d\n", nbQuads);
  }
  work.InitializeAsInt(0);
  return S_OK;
}
