// The frame of the duplicate checkers of finished meshes: elements on the same nodes
// (`VyrQelDuplicateElementChecker`) and distinct nodes at the same place (`VyrQelDuplicateNodeChecker`).
//
// The host makes a checker on its mesh managers, each optionally placed in the assembly by a path,
// then calls `Init`, `Check`, and reads the result: four counters, zones (a box for every group that
// lies in a shown part), a summary per zone (rows of three strings), highlights (selection objects
// with their paths) and the group of an object. `Init` may be called again to start afresh.
//
// Mesh parts are classified before a search: 0 not examined (inactive or invisible), 1 examined but
// hidden, 2 examined and shown (any other state of a part is kept as it is). Global counters count
// what lies in examined parts, InShow counters only what lies in shown ones. A check needs the work
// slots 0, 1 and 4 of every mesh (`IsPossible`); it leaves its marks in them.
#pragma once

#include "VyrListValVyrUnicodeString.h"
#include "VyrResult.h"

#include <vector>

class VyrBaseUnknown;
class VyrIQelMesh;
class VyrIQelMeshManager;
class VyrIQelMeshPart;
class VyrMathBox;
class VyrMathTransformation;
class VyrQelListOfPath;
class VyrQelPath;
class VyrQelWorkAccess;

class VyrQelDuplicateChecker
{
public:
  // Mesh parts' classification, the part work written before a search.
  enum PartWork : int {
    kNotExamined = 0,
    kExamined = 1,
    kShown = 2,
  };

  // `managers` and `paths` are borrowed; entry i of `paths` (position i + 1) places manager i.
  VyrQelDuplicateChecker(int nbManagers, VyrIQelMeshManager* const* managers, const VyrQelListOfPath* paths);
  virtual ~VyrQelDuplicateChecker();
  VyrQelDuplicateChecker(const VyrQelDuplicateChecker&) = delete;
  VyrQelDuplicateChecker& operator=(const VyrQelDuplicateChecker&) = delete;

  // Collects the meshes and prepares the search; E_FAIL when a work slot is taken.
  virtual HRESULT Init() = 0;
  // Finds the groups, fills the counters and marks the host entities.
  virtual HRESULT Check() = 0;
  // A box per group with a member in a shown part; the boxes stay the checker's, the array is the
  // caller's (delete[]). S_FALSE with no zone.
  virtual HRESULT BuildZones(int& nbZones, VyrMathBox**& boxes) = 0;
  // The summary of each zone, in zone order, in a new array (delete[]). S_FALSE with no zone.
  virtual HRESULT BuildInfos(int& nbInfos, VyrListValVyrUnicodeString*& infos) = 0;
  // The group (the checker's record) that holds the object (an element or a node), or null.
  virtual void* GetDuplicate(const void* object, const double* point) = 0;
  // The rows that describe one group.
  virtual HRESULT GetSummary(void* group, VyrListValVyrUnicodeString& summary) = 0;
  // The members of zone k as new selection objects and their borrowed paths, both arrays the
  // caller's (delete[]); E_INVALIDARG for k outside the zones of the last `BuildZones`.
  virtual HRESULT HilightZone(int zone, int& count, VyrBaseUnknown**& selections, VyrQelPath**& paths) = 0;
  // Positions of the groups, or of one group's members; E_NOTIMPL here.
  virtual HRESULT GetPositions(int& count, float*& positions, void* group);

  // The path and the placement of the manager whose mesh this is, borrowed; null when unknown, and
  // for the placement also when it is the identity.
  VyrQelPath* GetPath(VyrIQelMesh* mesh);
  VyrMathTransformation* GetTransformation(VyrIQelMesh* mesh);

  // 1 when the work slots 4, 1 and 0 are free on the mesh of every manager, else 0.
  int IsPossible();

  int GetNbDuplicateObjectsGlobal() const { return _nbObjectsGlobal; }
  int GetNbDuplicateObjectsInShow() const { return _nbObjectsInShow; }
  int GetNbDuplicateSubsetsGlobal() const { return _nbSubsetsGlobal; }
  int GetNbDuplicateSubsetsInShow() const { return _nbSubsetsInShow; }

protected:
  // The classification of a part (see above).
  static int ClassifyPart(VyrIQelMeshPart* part);
  // Writes every part's classification into the mesh's part slot.
  static void ClassifyParts(VyrIQelMeshManager* manager, VyrQelWorkAccess& partAccess);
  // The factor from model lengths to the user's, with `context` for the unit services.
  static double LengthFactor(VyrBaseUnknown* context);
  // The catalog message `key` with the three coordinates, times `factor`, as "%8.3f".
  static VyrUnicodeString CoordinatesMessage(const char* key, const double xyz[3], double factor);
  // Writes the header of a check and starts its clock; then the count line and the counters.
  void StartCheckTrace(const char* header);
  void EndCheckTrace(const char* countFormat, int count) const;
  // Deletes the zone boxes.
  void FreeZoneBoxes();
  // Hands out the zone boxes after they were built: S_FALSE with none.
  HRESULT HandOutZones(int& nbZones, VyrMathBox**& boxes) const;
  void ResetCounters();

  const VyrQelListOfPath* _paths = nullptr;
  std::vector<VyrIQelMeshManager*> _managers;
  std::vector<VyrIQelMesh*> _meshes;    // referenced by `Init`, released by the derived clean-up
  std::vector<VyrMathBox*> _zoneBoxes;  // owned
  std::vector<VyrMathTransformation*> _transformations;  // owned; null for no path or the identity
  VyrIQelMesh* _pathMesh = nullptr;
  VyrQelPath* _pathAnswer = nullptr;
  VyrIQelMesh* _transformationMesh = nullptr;
  VyrMathTransformation* _transformationAnswer = nullptr;
  int _nbManagers = 0;
  int _nbMeshes = 0;
  int _nbZones = 0;
  int _nbObjectsGlobal = 0;
  int _nbObjectsInShow = 0;
  int _nbSubsetsGlobal = 0;
  int _nbSubsetsInShow = 0;
  double _checkStart = 0.0;
};
