// The skin coating: a surface element ("TR3", "QD4", "TR6" or "QD8", by the face's node count) on free
// faces of the solid elements of the support mesh parts, on the face's own nodes in the solid's
// connectivity order. A face is free when its solid's face mask leaves its bit clear: compute the masks
// (`VyrQelFreeFaces`) before the run.
//
// Global specification types: 1 every free face of a solid whose mask hides at least one face, besides
// the faces that local specifications name; 2 only the faces that local specifications include. A
// face that a local specification names (included or excluded) is not covered again by the global pass.
#pragma once

#include "VyrQelCoatingMeshMethods.h"

class VyrIQelConnectivity;
class VyrQelWorkAccess;

class VyrQelCoating2DMeshMethods : public VyrQelCoatingMeshMethods
{
public:
  VyrQelCoating2DMeshMethods(VyrIQelMeshPart* coatingPart, VyrQelListOfMeshPart* supportParts, int globalType);
  ~VyrQelCoating2DMeshMethods() override;

  // The whole run; E_FAIL when a pass or the associativity failed (the skins made before it stay).
  HRESULT RunMeshMethod();

  // The face table, for whoever checks a run: the index of a face (-1 when it was never entered), how
  // many faces were entered, and the room the table has now.
  int FindFace(VyrQelElement* element, int localFace);
  int GetNumberOfFaces() const { return _highWater; }
  int GetFaceCapacity() const { return _capacity; }

private:
  // A face of the table: its solid, its local number, and the next entry of its bucket (or of the free
  // list), -1 at the end.
  struct Entry
  {
    VyrQelElement* element = nullptr;
    int face = -1;
    int next = -1;
  };

  void Init();
  HRESULT LocalSpecificationElementsCreation();
  HRESULT GlobalSpecificationElementsCreation();
  HRESULT ExtractMeshFromGeomFaces(int count, const VyrQelListOfPath& paths, bool create);
  // -1 for a face that cannot be read, and without `add`; with `add`, 0 for a face entered before, 1 for
  // a new one, 2 for a new one that made the table grow. `index` receives the face's index (or -1).
  int FindOrAddFace(VyrQelElement* element, int localFace, int& index, bool add);
  HRESULT CreateElementFromFace(VyrQelElement* element, int localFace, int index);
  bool IsInSupport(const VyrQelElement* element) const;
  static bool IsAFreeFace(const VyrQelElement* element, int localFace);
  // The table indices of the solid's faces at one of its edges.
  int GetFacesFromEdge(VyrQelElement* element, int localEdge, std::vector<int>& indices);
  // The local edge of the skin whose ends are those of the solid's edge, -1 when none.
  static int GetEdgeNumberInNewElement(const VyrQelElement* solid, int localEdge, const VyrQelElement* skin);
  HRESULT SetAllAssociativities();

  // The face table: lookups visit the bucket of the face's hash only.
  int Find(const Entry& key) const;
  int FindOrAdd(const Entry& key, int& index, bool& grown);
  int Add(const Entry& key, bool& grown);
  int Hash() const;
  HRESULT Update(int capacity);
  // The hash value of a face: from the smallest node tag among its nodes; -1 when it has none.
  static int FaceHash(const VyrQelElement* element, int localFace);

  VyrIQelConnectivity* _tr3 = nullptr;
  VyrIQelConnectivity* _qd4 = nullptr;
  VyrIQelConnectivity* _tr6 = nullptr;
  VyrIQelConnectivity* _qd8 = nullptr;
  std::unique_ptr<VyrQelWorkAccess> _work;  // 1 on the solids that got a skin

  std::vector<Entry> _entries;
  std::vector<int> _bucketHeads;  // -1 for an empty bucket
  int _freeHead = -1;
  int _capacity = 0;
  int _initialCapacity = 0;
  int _bucketCount = 0;
  int _highWater = 0;  // one more than the largest index ever used
  int _currentHash = 0;
};
