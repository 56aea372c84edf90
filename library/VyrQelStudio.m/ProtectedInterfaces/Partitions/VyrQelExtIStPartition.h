// The implementation of a studio partition shared by the four kinds (vertex, edge, face and
// volume partitions). It keeps the object chains, the fathers and sons with their references,
// the specs, the flag word, the local mesh sizes, the geometry on the support and the record of
// the open transaction. The kinds give the dimension and make the points; the queries of shapes
// answer "no" or E_NOTIMPL here.
#pragma once

#include "VyrIQelStPartition.h"
#include "VyrQelStTypeOfObject.h"

#include <cstdint>
#include <string>

class VyrQelStPartitionTransaction;
class VyrQelStudioBase;

// The bits of the flag word; the initial word (12) makes a partition smoothable and
// topologically optimisable.
enum class VyrQelStPartitionFlag : std::uint16_t
{
  NoAssociativity = 0x01,
  SimplexOnly = 0x02,
  TopoOptimizable = 0x04,
  Smoothable = 0x08,
  Optimized = 0x10,
  Frozen = 0x20,
  NoSimplex = 0x40,
  PostProcessed = 0x80,
};

inline constexpr std::uint16_t kVyrQelStPartitionInitialFlags = 12;

class VyrQelExtIStPartition : public VyrIQelStPartition
{
  VYR_DECLARE_CLASS(VyrQelExtIStPartition)

public:
  VyrQelExtIStPartition();
  ~VyrQelExtIStPartition() override;

  const char* IsA() const override;

  HRESULT Initialize(VyrIQelStudio* studio, unsigned int n, VyrIQelStPartition** fathers, int* orientations) override;
  HRESULT Remove() override;
  VyrIQelStudio* GetStudio() const override;
  int GetDimension() const override = 0;
  HRESULT GetFathers(VyrQelStListOfPartitions& fathers) override;
  VyrIQelStPartition** GetFathers(unsigned int& n) override;
  unsigned int GetNumberOfFathers() const override;
  VyrIQelStPartition** GetSons(unsigned int& n) override;
  unsigned int GetNumberOfSons() const override;
  unsigned int GetNumberOfObjects() const override;
  int GetNumberOf(int type) const override;
  HRESULT GetComposition(VyrQelStTypeOfObject type, VyrQelStListOfObjects& objects) override;
  int GetFatherOrientation(unsigned int father) const override;
  void SetSmoothable(int on, int propagate) override;
  void SetTopoOptimizable(int on, int propagate) override;
  HRESULT CreateNode(VyrQelPointOnSupport* point, VyrQelStNode*& node) override;
  HRESULT CreateNode(double* coordinates, VyrQelStNode*& node, int mode) override;
  HRESULT CreateEdge(int n, VyrQelStNode** nodes, VyrQelStEdge*& edge) override;
  HRESULT CreateFace(int n, VyrQelStEdge** edges, VyrQelStFace*& face) override;
  VyrQelStObject* CreateObject(VyrQelStTypeOfObject type, int n, VyrQelStObject** fathers) override;
  HRESULT CreateObject(VyrIQelConnectivity* connectivity, int n, VyrQelStNode** nodes, VyrQelStObject*& object, unsigned char reuse) override;
  HRESULT CreateIntNode(VyrQelStObject* object, VyrQelPointOnSupport* point, VyrQelStIntNode*& node) override;
  int IsActiveSpec(VyrIQelStSpec* spec) override;
  VyrIQelStSpec* GetActiveSpec() const override;
  HRESULT SetGeometry(VyrQelTessGeometry* geometry) override;
  VyrQelTessGeometry* GetGeometry() const override;
  HRESULT AddSubGeometry(VyrQelStSubGeometry* subGeometry) override;
  HRESULT RemoveSubGeometry(VyrQelStSubGeometry* subGeometry) override;
  HRESULT GetSubGeometries(VyrQelList<VyrQelStSubGeometry>& subGeometries) override;
  HRESULT DeleteSubGeometries() override;
  VyrQelStMeshState GetMeshState() override;
  void SetMeshState(VyrQelStMeshState state) override;
  const char* GetName() const override;
  VyrIQelStPartition* GetNext() const override;
  unsigned int GetTag() const override;
  unsigned int* GetPTag() override;
  HRESULT LocateOnSupport(int mode) override;
  HRESULT ProjectOnSupport(int& count) override;
  int Check() override;
  int CheckItSelf() override;
  int CheckMesh(int level) override;
  void Dump(int level) override;
  void* Export() override;
  void* GetExported() const override;
  void SetExported(void* entity) override;
  void SetExportedTag(unsigned int tag) override;
  unsigned int* GetPExportedTag() override;
  unsigned int GetTimeStamp() const override;
  HRESULT AddActive(VyrQelStObject* object) override;
  HRESULT RemoveActive(VyrQelStObject* object) override;
  VyrQelStObject* GetFirst(int type) const override;
  const unsigned char* GetFathersAttribut() const override;
  HRESULT Import(VyrQelStObject* source, VyrQelStObject*& copy) override;
  VyrQelPointOnSupport* CreatePoint() const override = 0;
  HRESULT ComputeMeshCondition(VyrQelStSpecCondition& condition) override;
  void Optimized() override;
  void UnOptimized() override;
  int IsOptimized() const override;
  void PostProcessed() override;
  void UnPostProcessed() override;
  int IsPostProcessed() const override;
  void Empty(int withFathers) override;
  HRESULT EmptyWithSpec(int withFathers, int force, int skipIfEmpty) override;
  void EmptyNonBoundingObjects() override;
  int IsEmpty() const override;
  int IsSonsEmpty(VyrIQelStPartition* except) const override;
  int IsSonsEmpty() const override;
  int GetElements(VyrQelStStack& stack) override;
  int GetElements(VyrQelStListOfObjects& elements) override;
  int GetLinkedElements(VyrQelStStack& stack) override;
  HRESULT ComputeBox(VyrMathBox& box) override;
  int GetContours(VyrQelStListOfPartitions& contours, int*& starts, int withVertices) override;
  int ComputeDomains(VyrQelStListOfObjects& objects, int*& starts, int manifoldOnly) override;
  void GetPartitions3D(VyrQelStListOfPartitions& partitions) override;
  int OrientFrom(VyrQelStObject* seed) override;
  int IsCondensable(VyrQelStObject* object) const override;
  int IsSplitable(VyrQelStObject* object) const override;
  int IsSmoothable() const override;
  int IsTopoOpimizable() const override;
  int IsFrozen() const override;
  void Freeze() override;
  void UnFreeze() override;
  int IsSimplexOnly() const override;
  void SetSimplexOnly(int on) override;
  int IsNoSimplex() const override;
  void SetNoSimplex(int on) override;
  int IsNoAssociativity() const override;
  void SetNoAssociativity(int on) override;
  unsigned int IsASon(VyrIQelStPartition* partition) const override;
  unsigned int IsAFather(VyrIQelStPartition* partition) const override;
  unsigned int IsABrother(VyrIQelStPartition* partition) const override;
  HRESULT GetAllSons(VyrQelStListOfPartitions& sons) override;
  HRESULT GetAllFathers(VyrQelStListOfPartitions& fathers) override;
  HRESULT GetMeshedSons(VyrQelStListOfPartitions& sons) override;
  unsigned int IsAnAncestor(VyrIQelStPartition* partition) const override;
  unsigned int IsADescendant(VyrIQelStPartition* partition) const override;
  HRESULT ActiveSpec(VyrIQelStSpec* spec) override;
  VyrIQelStSpec** GetSpecs(unsigned int& n) override;
  VyrQelPointOnSupport* GetWorkPoint() override;
  void* GetWork() const override;
  void SetWork(void* work) override;
  HRESULT GetAllComposition(VyrQelStTypeOfObject type, VyrQelStStack& stack) override;
  HRESULT IsLocatedOnSupport(int highlight) override;
  HRESULT EstimateCenter(double* center) override;
  void CopyAttributes(VyrIQelStPartition* source) override;
  void ResetAttributes() override;
  void SetBase(VyrBaseUnknown* base) override;
  VyrBaseUnknown* GetBase() const override;
  void SetTag(unsigned int tag) override;
  double GetMeshSize() const override;
  void SetMeshSize(double size) override;
  double GetMinMeshSize() const override;
  void SetMinMeshSize(double size) override;
  void ResetMeshSizes() override;
  HRESULT GetGeometries(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const override;
  HRESULT ComputeMeshArea(double& area) override;
  bool IsCircularContour() override;
  bool IsOblongContour(int& nbPoints, double (*points)[3]) override;
  bool IsTopologyHole() override;
  VyrBaseUnknown* IsInTopologicalHole() const override;
  bool IsADisc(int mode) const override;
  HRESULT ReleaseDiscrtRep() override;
  void ActivateAllDiscrtReps() override;
  int IsOnPlanarSupportAroundHoleContour(int n, double a, double b) override;
  HRESULT GetMeanPlaneAroundHoleContour(int n, double a, double b, VyrMathPlane& plane) override;
  VyrIQelStPartition* GetSupport(VyrIQelStPartition* partition) override;
  VyrQelPointOnSupport* GetReferencePoint() const override;
  void SetReferencePoint(VyrQelPointOnSupport* point) override;
  VyrIQelStSpec* GetCurrentSpec(VyrIQelStSpec* excluded) override;
  int IsNotOnSupport() const override;
  void SetIdle(unsigned char idle) override;
  unsigned char IsIdle() const override;
  HRESULT GetFeatureRibDomains(VyrRawCollint& domains) const override;
  HRESULT GetGeometricFeatures(VyrQelList<VyrQelGeometricFeature>& features) const override;
  int GetWorkInt() const override;
  void SetWorkInt(int value) override;
  int IsOrphan() const override;

  virtual HRESULT RemoveSpecs();
  virtual HRESULT CreateNode(const VyrQelStNode* source, VyrQelStNode*& node);
  virtual HRESULT CreateRegion(int n, VyrQelStObject* const* faces, VyrQelStObject*& region);
  virtual VyrQelStObject* CreateElement(VyrIQelConnectivity* connectivity, int n, VyrQelStNode* const* nodes,
                                        int& created);
  virtual HRESULT ImportFromPartition(VyrIQelStPartition* source);
  virtual HRESULT AddSpec(VyrIQelStSpec* spec);
  virtual HRESULT RemoveSpec(VyrIQelStSpec* spec, int notify);

  using VyrIQelStPartition::CreateNode;

  // The studio implementation while connected, null otherwise.
  VyrQelStudioBase* GetStudioBase() const { return _Studio; }

  // The record of the open transaction, made on the first change while one is open; null
  // otherwise.
  VyrQelStPartitionTransaction* GetCurrentTransaction();
  void ForgetTransaction() { _Transaction = nullptr; }
  VyrQelStPartitionTransaction* GetCurrentTransactionRecord() const { return _Transaction; }
  void SetTransactionRecord(VyrQelStPartitionTransaction* record) { _Transaction = record; }
  HRESULT ImpactSpecFromTransaction() { return ImpactSpec(0); }
  int GetNbFatherUses(const VyrIQelStPartition* partition) const;
  std::uint32_t GetAttributeWord() const;
  void SetAttributeWord(std::uint32_t word);
  int IsConnected() const { return _Connected < 0; }
  void SetChanged() { _Modified = 1; }
  // Set by whatever can leave an object of the partition to export again (an object added,
  // modified, made exportable or not, or given no host entity); cleared by an export of the
  // partition that leaves every object unmodified and, when it is exportable, with its host entity.
  // While it is clear, exporting the partition again would change nothing.
  int MayNeedExport() const { return _ToExport; }
  void MarkToExport() { _ToExport = 1; }
  void BumpTimeStamp() { ++_TimeStamp; }
  // What a stored studio gives back to a partition: its time stamp, its flag word and the mark of a
  // partition made only to read an entry of the store.
  void SetTimeStamp(std::uint32_t stamp) { _TimeStamp = stamp; }
  std::uint16_t GetFlagWord() const { return _Flags; }
  void SetFlagWord(std::uint16_t flags) { WriteFlags(flags); }
  void SetOrphan(int on) { _Orphan = static_cast<std::uint16_t>(on ? 1 : 0); }
  unsigned short GetModified() const { return _Modified; }
  void ResetModified() { _Modified = 0; }
  unsigned short GetToOptimize() const { return _ToOptimize; }
  void SetToOptimize(unsigned short mark) { _ToOptimize = mark; }
  void SetNext(VyrQelExtIStPartition* next) { _Next = next; }
  void SetPrevious(VyrQelExtIStPartition* previous) { _Previous = previous; }
  VyrQelExtIStPartition* GetPrevious() const { return _Previous; }
  VyrQelExtIStPartition* GetNextImpl() const { return _Next; }
  // For the studio's optimisation, which runs the partition's operator sequence once a pass.
  HRESULT OptimizeMeshFromStudio(int pass, int& attempted, int& executed, int passCount, unsigned char rerun,
                                 unsigned char simplexMode, unsigned char full)
  {
    return OptimizeMesh(pass, attempted, executed, passCount, rerun, simplexMode, full);
  }
  // For the studio that makes this partition's support the active one.
  void ActivateSupportFromStudio() { ActivateSupport(); }
  int IsSupportActive() const { return IsActiveSupport(); }
  void ClearGeometry();
  // Puts back an object that the open transaction had deleted, or takes out one it had created.
  void InsertFromTransaction(VyrQelStObject* object) { Insert(object); }
  void SuppressFromTransaction(VyrQelStObject* object) { Suppress(object); }
  HRESULT ConnectFromTransaction(VyrIQelStudio* studio) { return Connect(studio); }
  HRESULT DisconnectFromTransaction() { return Disconnect(); }
  // Deletes the partition's objects without any bookkeeping, when the studio goes.
  static void Delete(VyrQelExtIStPartition* partition);

  static void GetCounts(int& created, int& existing);
  // The number of partitions, of every studio, whose frozen bit is set.
  static long GetNbFrozen();
  // Splits the list into sets connected through shared vertices, each made contiguous; `starts`
  // is a new array of count + 1 entries for the caller. E_UNEXPECTED for an empty list.
  static HRESULT ComputeSetOfPartition(VyrQelStListOfPartitions& partitions, int& count, int*& starts);
  // Removes every object of the partition, from the highest dimension down.
  void RemoveObjects();

protected:
  virtual HRESULT Connect(VyrIQelStudio* studio);
  virtual HRESULT Disconnect();
  virtual HRESULT Add(VyrQelStObject* object);
  virtual void Suppress(VyrQelStObject* object);
  virtual void Insert(VyrQelStObject* object);
  virtual HRESULT OptimizeMesh(int pass, int& attempted, int& executed, int passCount, unsigned char rerun,
                               unsigned char simplexMode, unsigned char full);
  virtual void ActivateSupport();
  virtual VyrQelStMeshState ComputeMeshState();

  HRESULT SetFathers(int n, VyrIQelStPartition* const* fathers, const int* orientations);
  // After an emptying: the specs in force are told that their mesh went.
  HRESULT ImpactSpec(int checkTechnique);
  int FindPosition(VyrIQelStSpec* spec) const;
  int IsActiveSupport() const;
  int Has(VyrQelStPartitionFlag flag) const { return (_Flags & static_cast<std::uint16_t>(flag)) != 0; }
  void Set(VyrQelStPartitionFlag flag, int on);
  // Every change of the flag word goes through here, to keep the count of frozen partitions.
  void WriteFlags(std::uint16_t flags);

  struct DiscreteRepresentation
  {
    std::uint32_t counts[kVyrQelStNumberOfTypes] = {};
    VyrQelStObject* first[kVyrQelStNumberOfTypes] = {};
    VyrQelStObject* last[kVyrQelStNumberOfTypes] = {};
  };

  std::uint32_t _NbObjects[kVyrQelStNumberOfTypes] = {};
  VyrQelStObject* _First[kVyrQelStNumberOfTypes] = {};
  VyrQelStObject* _Last[kVyrQelStNumberOfTypes] = {};
  VyrQelStudioBase* _Studio = nullptr;  // referenced while connected
  void* _Exported = nullptr;
  VyrBaseUnknown* _Base = nullptr;
  VyrQelTessGeometry* _Geometry = nullptr;  // referenced
  VyrQelPointOnSupport* _ReferencePoint = nullptr;  // owned
  DiscreteRepresentation* _DiscrtRep = nullptr;  // owned
  float _MeshSize = -1.0f;
  float _MinMeshSize = -1.0f;
  VyrQelExtIStPartition* _Next = nullptr;
  VyrQelExtIStPartition* _Previous = nullptr;
  std::uint32_t* _FathersTags = nullptr;
  VyrIQelStPartition** _Fathers = nullptr;  // fathers then sons, each referenced
  unsigned char* _FathersAttribut = nullptr;
  VyrQelStPartitionTransaction* _Transaction = nullptr;
  VyrIQelStSpec** _Specs = nullptr;
  mutable std::string _Name;
  void* _Work = nullptr;
  VyrQelPointOnSupport* _WorkPoint = nullptr;  // owned
  VyrQelList<VyrQelStSubGeometry>* _SubGeometries = nullptr;  // owned list
  std::uint32_t _TimeStamp = 0;
  std::uint32_t _Tag = 0;
  std::uint32_t _ExportedTag = 0;
  VyrQelStMeshState _MeshState = VyrQelStMeshToCompute;
  std::uint16_t _Flags = kVyrQelStPartitionInitialFlags;
  std::int16_t _Connected = 0;
  std::uint32_t _NbFathers = 0;
  std::uint32_t _NbSons = 0;
  std::uint32_t _Capacity = 0;
  std::uint32_t _NbSpecs = 0;
  std::uint16_t _ToOptimize = 0;
  std::uint16_t _ToExport = 1;
  std::uint16_t _Modified = 0;
  std::uint16_t _Orphan = 0;
  std::uint8_t _Idle = 0;
  std::int32_t _WorkInt = -1;

private:
  // Import with a list for the source's nodes that the caller keeps from one object to the next.
  HRESULT ImportWith(VyrQelStObject* source, VyrQelStObject*& copy, VyrQelStListOfObjects& sourceNodes);
  void Link(VyrQelStObject* object);
  HRESULT AddSon(VyrIQelStPartition* son);
  int RemoveSon(VyrIQelStPartition* son);
};
