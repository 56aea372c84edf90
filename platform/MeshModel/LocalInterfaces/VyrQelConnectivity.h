// The connectivities of the mesh model: one object per kind of element, built from its corner
// parameters, edges and faces (see VyrQelConnectivityTables.cpp).
#pragma once

#include "VyrIQelConnectivity.h"
#include "VyrQelShapeFunction.h"

#include <memory>
#include <string>
#include <vector>

class VyrQelConnectivity final : public VyrIQelConnectivity
{
public:
  struct Definition
  {
    const char* name;
    int dimension;
    int order;
    int cornerCount;
    std::vector<double> cornerParameters;  // dimension values per corner
    std::vector<std::vector<int>> edges;   // corner pairs
    std::vector<std::vector<int>> faces;   // corners of each face, in order (volume elements)
    std::vector<VyrQelShapeFunction::Term> basis;
  };

  explicit VyrQelConnectivity(const Definition& definition);
  ~VyrQelConnectivity() override;

  // Links to the related connectivities, once all are made.
  void Link(VyrIQelConnectivity* linear, VyrIQelConnectivity* quadratic,
            std::vector<VyrIQelConnectivity*> faces, std::vector<VyrIQelConnectivity*> edges);

  std::string_view GetName() const override { return _name; }
  const int* GetDescription(int nodeCount = -1) const override;
  const int* GetNodeKinds() const override { return _nodeKinds.data(); }
  HRESULT GetEdgeNodes(int edge, int& count, const int*& nodes) const override;
  void GetEdgeTable(int& edgeCount, const int*& offsets, const int*& indices) const override;
  HRESULT GetFaceNodes(int face, int& count, const int*& nodes) const override;
  HRESULT GetFaceEdges(int face, int& count, const int*& edges) const override;
  HRESULT GetEdgeFaces(int edge, int& count, const int*& faces) const override;
  HRESULT GetNodeFaces(int node, int& count, const int*& faces) const override;
  VyrIQelConnectivity* GetFaceConnectivity(int face) const override;
  VyrIQelConnectivity* GetEdgeConnectivity(int edge) const override;
  VyrIQelConnectivity* GetLinearConnectivity() const override { return _linear; }
  VyrIQelConnectivity* GetQuadraticConnectivity() const override { return _quadratic; }
  VyrIQelShapeFunction* GetShapeFunction() const override { return _shape.get(); }
  VyrQelGeometricalEngine* CreateGeometricalEngine() const override;
  VyrQelGeometricalEnginePub* CreateGeometricalEnginePub() const override;
  VyrQelGeometricalEngine* GetGeometricalEngine() const override;
  HRESULT Tessellate(const VyrQelGeometricalEngine& engine, double scale, VyrQelElementTessellation& out,
                     unsigned hiddenFaces = 0) const override;
  void Print(char* buffer, int size) const override;

  // The local corner nodes of each face (for the tessellation and the engines).
  int GetFaceCornerCount(int face) const { return _faceCornerCounts[static_cast<std::size_t>(face)]; }

private:
  // A run table: item i holds values[offsets[i]] to values[offsets[i + 1] - 1].
  struct Runs
  {
    std::vector<int> offsets{0};
    std::vector<int> values;
    void Add(const std::vector<int>& run)
    {
      values.insert(values.end(), run.begin(), run.end());
      offsets.push_back(static_cast<int>(values.size()));
    }
    int Size() const { return static_cast<int>(offsets.size()) - 1; }
    HRESULT Get(int item, int& count, const int*& run) const;
  };

  std::string _name;
  int _description[kDescriptorSize];
  std::vector<int> _nodeKinds;
  Runs _edgeNodes;
  Runs _faceNodes;
  Runs _faceEdges;
  Runs _edgeFaces;
  Runs _nodeFaces;
  std::vector<int> _faceCornerCounts;
  std::unique_ptr<VyrQelShapeFunction> _shape;
  VyrIQelConnectivity* _linear = nullptr;
  VyrIQelConnectivity* _quadratic = nullptr;
  std::vector<VyrIQelConnectivity*> _faceConnectivities;
  std::vector<VyrIQelConnectivity*> _edgeConnectivities;
  mutable std::unique_ptr<VyrQelGeometricalEngine> _sharedEngine;
};
