// The services of sweep mesh parts: the user's "Source" and "Target" faces, imposed and excluded
// guides and capture results read from a mesh part, the check of the source and target choice,
// the upgrade of old guide settings and the sweep errors ("Sweep3DERR_" of "VyrQelSweep3DError").
#pragma once

#include "VyrListPtrVyrCell.h"
#include "VyrResult.h"

class VyrEdge;
class VyrIQelMeshPart;
class VyrIQelMesher;
class VyrQelHashPTab;
class VyrQelListOfPath;
class VyrQelStListOfPartitions;
class VyrUnicodeString;

// Numbers of the geometric errors of the source and target choice.
enum VyrQelSweepFaceError : int {
  VyrQelSweepDuplicatedSource = 12,
  VyrQelSweepDuplicatedTarget = 13,
  VyrQelSweepSourceIsTarget = 14,
  VyrQelSweepSourceTouchesTarget = 15,
};

class VyrQelSweep3DServices
{
public:
  // The faces named `name` ("Source" or "Target") as paths, as a table of cells, or as cells. The
  // user's faces are the part's links of group "Topology" under those names, one path a face
  // (VyrIQelMeshPartPrivate::AddLink); a part that names neither has them from its mesher's
  // `VyrIQelSweep3DServices` (E_FAIL without it).
  static HRESULT ReadFaces(VyrIQelMeshPart* part, const VyrUnicodeString& name, VyrQelListOfPath& paths);
  static HRESULT ReadFaces(VyrIQelMeshPart* part, const VyrUnicodeString& name, VyrQelHashPTab& table);
  static HRESULT ReadFaces(VyrIQelMeshPart* part, const VyrUnicodeString& name, VyrListPtrVyrCell& cells);
  static HRESULT ReadCells(VyrIQelMeshPart* part, VyrQelListOfPath& paths, VyrListPtrVyrCell& cells);
  // The edges of the guide specifications of late type `type`.
  static HRESULT ReadEdges(VyrIQelMeshPart* part, const VyrUnicodeString& type, VyrListPtrVyrCell& cells);
  // The imposed guides (`guideCount` guides, `offsets` into `imposed`) and the excluded edges; the
  // caller frees the arrays with delete[].
  static HRESULT ReadGuides(VyrIQelMeshPart* part, int& guideCount, int*& offsets, VyrEdge**& imposed,
                            int& excludedCount, VyrEdge**& excluded);
  // Refuses duplicated, shared and touching source and target faces with a geometric error.
  static HRESULT CheckFaces(VyrIQelMeshPart* part);
  // Removes the part's earlier errors and attaches error `number` on `cells`.
  static HRESULT CreateError(VyrIQelMeshPart* part, int number, VyrListPtrVyrCell& cells, int errorType);
  static HRESULT ReadCaptures(VyrIQelMesher* mesher, int& kept, int& replaced, int& other);
  static HRESULT ReadCaptures(VyrIQelMesher* mesher, VyrQelHashPTab*& table,
                              VyrQelStListOfPartitions& partitions, unsigned int*& codes);
  // Moves guide specifications of the older form to the current one.
  static HRESULT UpgradeMeshParts(VyrIQelMeshPart* part);
};
