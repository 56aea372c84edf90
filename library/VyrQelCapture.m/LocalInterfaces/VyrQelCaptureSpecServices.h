// What the capture specs and the capture tools share: the host mesh behind a studio, its elements by
// tag, the ends of an element edge, the reads of captured entities out of spec attributes, and the
// sizes that a captured edge mesh puts on the size map.
#pragma once

#include "VyrBaseUnknown.h"

#include <unordered_map>

class VyrIQelMesh;
class VyrIQelSizeMap;
class VyrIQelStPartition;
class VyrIQelStSpec;
class VyrIQelStudio;
class VyrQelEdge;
class VyrQelElement;
class VyrQelNode;
class VyrQelStListOfObjects;
class VyrUnicodeString;

class VyrQelCaptureSpecServices
{
public:
  // The host mesh of a studio of mesh, or null.
  static VyrIQelMesh* HostMeshOf(VyrIQelStudio* studio);
  static std::unordered_map<int, VyrQelElement*> ElementsByTag(VyrIQelMesh* mesh);
  // The two end nodes of an element edge; false (and nulls) when it has fewer than two nodes.
  static bool EdgeEnds(const VyrQelEdge& edge, VyrQelNode*& first, VyrQelNode*& last);

  // The start of a read of captured entities: the host mesh of the specification's studio and the number of
  // values of the attribute. E_INVALIDARG for a null spec, E_UNEXPECTED without host mesh; count is 0
  // when the attribute has no values.
  static HRESULT CountOnHostMesh(VyrIQelStSpec* spec, const VyrUnicodeString& name, VyrIQelMesh*& mesh,
                                 int& count);

  // Gives each inner node of a captured edge mesh (its nodes, ends included) half the distance
  // between its two neighbours as size, at its place located on the studio's edge partition; the
  // ends get none. Neighbours that are vertex points are first put at the ends of `endsOn`.
  // E_UNEXPECTED without the edge's work point, E_FAIL for a node without place.
  static HRESULT SizeInnerNodes(VyrIQelStudio* studio, VyrIQelStPartition* edge, VyrIQelStPartition* endsOn,
                                const VyrQelStListOfObjects& nodes, VyrIQelSizeMap* sizeMap, double minSize);
};
