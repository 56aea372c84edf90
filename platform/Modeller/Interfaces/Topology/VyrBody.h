// A body: the boundary representation of a part, made of domains (lumps of volumes, shells of
// faces, wires of edges), non-manifold ones too: an edge may bound three faces, a vertex may join
// wire members and faces.
//
// A body is read from a STEP file (VyrStepReader) or built (VyrBodyBuilder). Either way the
// modeller tidies it once: closed faces and closed edges are split, degenerate edges dropped,
// faces that touch share their edges and wire members that meet share their vertices. Cells are
// then numbered from 1 (vertices, edges, faces, volumes, in the order of the domains), and that
// number is their persistent tag. Lengths are millimetres.
//
// A body is a cell too, of the dimension of its highest cells, and its tag is looked up with theirs:
// it comes after its last cell's, so that no cell of the body answers it, and after every earlier
// body's, so that no two bodies share one. As a cell a body bounds nothing and its boundary iterator
// is empty; its border cells of a dimension are its cells of that dimension.
#pragma once

#include "VyrCell.h"
#include "VyrHandle.h"
#include "VyrListPtrVyrCell.h"
#include "VyrWdnScaleCategory.h"

#include <cstdint>
#include <memory>
#include <vector>

class VyrDomain;
class VyrGeoFactory;
struct VyrCellShape;

class VyrBody : public VyrCell
{
  VYR_DECLARE_CLASS(VyrBody)

public:
  ~VyrBody() override;

  // Builds the body of a shape, tidied as above; the shape is the modeller's own. The body is of the
  // normal scale, or of `category`: its resolution, and the coincidence of its tidying, are the
  // category's (VyrTolerance::ForScaleCategory).
  static VyrHandle<VyrBody> Create(const VyrCellShape& shape);
  static VyrHandle<VyrBody> Create(const VyrCellShape& shape, VyrWdnScaleCategory category);

  int GetNumberOfDomains() const { return static_cast<int>(_domains.size()); }
  // Domain `index` (1 to GetNumberOfDomains), borrowed; null for any other index.
  VyrDomain* GetDomain(int index) const;

  // Cells of one dimension (0 to 3), in tag order; `index` from 1 to GetNumberOfCells(dimension).
  int GetNumberOfCells(int dimension) const;
  VyrCell* GetCell(int dimension, int index) const;
  void GetAllCells(VyrListPtrVyrCell& cells, int dimension) const;
  // The cell of a persistent tag, the body itself for its own tag, null for any other.
  VyrCell* FindCellFromTag(std::uint32_t tag) const;

  // The geometric factory of the body (owned by the body).
  VyrGeoFactory* GetFactory() const { return _factory.get(); }

private:
  VyrBody();
  struct Cells;
  friend struct VyrBodyAccess;

  std::unique_ptr<VyrGeoFactory> _factory;
  std::vector<std::unique_ptr<VyrDomain>> _domains;
  std::unique_ptr<Cells> _cells;
};

using VyrBody_var = VyrHandle<VyrBody>;
