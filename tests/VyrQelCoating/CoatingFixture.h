// The meshes that the coating tests coat: a support part filled by hand and a coating part of the
// same manager, with a local-specification access on the coating part's "Mesh" component.
#pragma once

#include "VyrTestCoatingSpecAccess.h"
#include "VyrQelFEEntityType.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrTestHandPart.h"

#include <string>
#include <vector>

class VyrBody;
class VyrCell;
class VyrIQelLocalSpecification;
class VyrQelPath;

struct CoatingFixture
{
  explicit CoatingFixture(const char* supportKind = "2D");
  ~CoatingFixture();
  CoatingFixture(const CoatingFixture&) = delete;
  CoatingFixture& operator=(const CoatingFixture&) = delete;

  // Two unit quadrangles side by side along x, sharing the edge x = 1 (nodes 0-2 at y = 0, 3-5 at
  // y = 1); with `quadratic` eight-node quadrangles, the mid-side nodes after the corners.
  void TwoQuadrangles(bool quadratic = false);

  // A coating specification with that extraction type, whose "ConnectorList" holds the paths.
  VyrIQelLocalSpecification* Specification(int extractionType, const std::vector<VyrQelPath*>& connectors);
  // A path to a new group holding the element edges (faces) given as (element index, local number).
  VyrQelPath* EdgeGroup(const std::vector<std::pair<int, int>>& edges) { return Group(VyrQelFEEntityType::Edges, edges); }
  VyrQelPath* FaceGroup(const std::vector<std::pair<int, int>>& faces) { return Group(VyrQelFEEntityType::Faces, faces); }
  VyrQelPath* Group(VyrQelFEEntityType type, const std::vector<std::pair<int, int>>& entities);
  // A held path to the whole body, and a held path to one cell of the body that a path leads to.
  VyrQelPath* BodyPath(VyrBody* body);
  VyrQelPath* CellPath(VyrQelPath* body, VyrCell* cell);

  // The elements of the coating part, and the keys of the errors reported on it.
  std::vector<VyrQelElement*> Coating() const;
  std::vector<std::string> ErrorKeys() const;

  VyrTestHandPart support;
  VyrIQelMeshPart* coat = nullptr;
  VyrQelListOfMeshPart supports;
  VyrTestCoatingSpecAccess* access = nullptr;
  std::vector<VyrBaseUnknown*> held;  // groups, paths and specifications, released at the end
};
