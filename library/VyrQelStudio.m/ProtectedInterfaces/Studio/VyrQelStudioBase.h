// The studio shared by every studio kind: it owns the chain of partitions and finds them by tag,
// counts its objects by kind, keeps the mesh sizes, criteria sets, services and modes of a mesh
// request, hands out the six user flag slots and the six stack slots, runs undo through one
// studio transaction per undo step, optimises its mesh and creates studio objects from host
// entities. The export to a host mesh is the studio of mesh's (VyrQelStudioOfMesh); the base
// answers the export operations with their defaults.
//
// `Initialize` must come before use and `Remove` ends a request: it deletes every partition and
// releases the managers. Allocation failures go through `OutOfMemory`, which frees a reserve and
// reports "StudioERR_0005" once.
#pragma once

#include "VyrIQelStudio.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNodeIndex.h"
#include "VyrQelStObjectFlags.h"
#include "VyrQelStTypeOfObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class VyrIQelMementoFactory;
class VyrQelExtIStPartition;
class VyrQelHashITab;
class VyrQelMemento;
class VyrQelStTransaction;

// The local mesh operators whose counts the optimisation keeps, in storage order.
enum class VyrQelStOperator : int
{
  // Counting starts at 0 here and ends at 17 with MoveTrias. The value serves as the index into
  // `_OperatorCounts`, so inserting or reordering an operator shifts the counters of those after
  // it.
  SplitQuads,
  MergeQuads,
  MergeTrias,
  CombinesTrias,
  CombinesQuad,
  CondenseTriangles,
  SuppressInternalNodes,
  CondenseTriVertex,
  SplitBoundaryEdges,
  Swaps,
  CondenseElements,
  SplitEdges,
  CondenseBadHeight,
  OverconnectedNodes,
  CondenseTriangleFE,
  CleanIrregularities,
  RemoveIrrTrias,
  MoveTrias,
};

// One more than the last operator: MoveTrias is 17, hence 18. It sizes `_OperatorCounts`, so a new
// operator needs this raised in the same change, or its index falls past the end of the array.
inline constexpr int kVyrQelStNbOperators = 18;

// The indices of the studio's connectivity table.
enum VyrQelStudioConnectivity : int
{
  VyrQelStudioConnectivityNone = 0,
  VyrQelStudioConnectivityBar = 1,
  VyrQelStudioConnectivityBar3 = 2,
  VyrQelStudioConnectivitySpider = 3,
  VyrQelStudioConnectivityTr3 = 4,
  VyrQelStudioConnectivityTr6 = 5,
  VyrQelStudioConnectivityQd4 = 6,
  // The last index, one below the 8 that `_NbConnectivities` starts with. A connectivity added
  // after it needs that count raised as well.
  VyrQelStudioConnectivityQd8 = 7,
};

// The long run of overrides answers `VyrIQelStudio`; the methods after it belong to this class and
// are called through a `VyrQelStudioBase` pointer. A studio kind changes behaviour by overriding:
// `VyrEQelStudioOfStudio`, for one, replaces the initialisation, the import, the export and the
// support lookups. The `unique_ptr` members make a studio impossible to copy.
class VyrQelStudioBase : public VyrIQelStudio
{
  VYR_DECLARE_CLASS(VyrQelStudioBase)

public:
  VyrQelStudioBase();
  // Must be defined in a source file that knows the full type `VyrQelHashITab`: this header only
  // declares it, and the `unique_ptr` in `_PartitionTags` needs the whole type to delete it. A
  // destructor defaulted in the class body would break that.
  ~VyrQelStudioBase() override;

  VyrBaseUnknown* CreateItself() const override;

  // The level of the optimisation run after the phase-2 rules; 0 unless a mesher sets it.
  void SetPhase2OptimLevel(int level) { _Phase2OptimLevel = level; }
  int GetPhase2OptimLevel() const { return _Phase2OptimLevel; }

  HRESULT Initialize(VyrBaseUnknown* base, VyrQelPath* path) override;
  VyrQelPath* GetPath() override;
  HRESULT Remove() override;
  // The way from an interface pointer to the methods declared only on this class, such as the
  // counters, the stack slots and the operator counts.
  VyrQelStudioBase* GetImplementation() override;
  // Ask here rather than read `_Base`, since a derived studio may answer something else:
  // `VyrEQelStudioOfStudio` gives the base of its base studio, not the studio it was initialised
  // on.
  VyrBaseUnknown* GetBase() override;
  VyrQelStSpecsManager* GetSpecManager() override;
  HRESULT SetRulesSet(VyrQelRulesSet* rules) override;
  VyrQelRulesSet* GetRulesSet() override;
  HRESULT SetPartitionManager(VyrIQelStPartitionManager* manager) override;
  VyrIQelStPartitionManager* GetPartitionManager() override;
  int ActivateSupport(VyrIQelStPartition* partition) override;
  int IsEmpty() override;
  HRESULT Empty(int keepFrozen) override;
  HRESULT UnFreeze() override;
  VyrQelStNode* FindStNode(void* node) override;
  // The static type of the argument picks the lookup. A pointer to a class derived from
  // `VyrBaseUnknown` comes here, as that conversion is preferred to the one to `void*`; other host
  // pointers take the overload above. A bare `nullptr` fits both and does not compile, so cast it
  // first.
  VyrQelStNode* FindStNode(VyrBaseUnknown* component) override;
  VyrQelStEdge* FindStEdge(VyrBaseUnknown* component) override;
  VyrQelStFace* FindStFace(VyrBaseUnknown* component) override;
  HRESULT Optimize(int mode, VyrBaseUnknown* progress, unsigned char optimizeSpecs) override;
  void UnOptimized() override;
  void Optimized() override;
  int Check(int dimension) override;
  int CheckMesh(int dimension, int mode) override;
  HRESULT GetAllPartitions(VyrQelStListOfPartitions& partitions) override;
  HRESULT GetUnMeshed(VyrQelStListOfPartitions& partitions) override;
  HRESULT GetMeshed(VyrQelStListOfPartitions& partitions) override;
  void Dump() override;
  HRESULT SetVisu(VyrQelStVisu* visu) override;
  VyrQelStVisu* GetVisu() override;
  HRESULT SetElementOrder(int order) override;
  int GetElementOrder() override;
  HRESULT SetSizeMap(VyrIQelSizeMap* sizeMap) override;
  VyrIQelSizeMap* GetSizeMap() override;
  VyrQelHashPTab* GetNodeTable() override;
  HRESULT SetNodeTable(VyrQelHashPTab* table) override;
  HRESULT SetGeomSupport(VyrQelTessSupport* support) override;
  HRESULT ProjectOnSupport(unsigned char skipOptimized) override;
  VyrIQelStPartition* GetFirstPartition() override;
  VyrIQelStPartition* GetLastPartition() override;
  void ResetActivePartition(int force) override;
  HRESULT AnalyzeQuality(double& average, VyrIQelCriteriaSet* criteriaSet) override;
  VyrIQelCriteriaSet* GetCriteriaSet() override;
  HRESULT SetCriteriaSetForShape(VyrIQelCriteriaSet* set) override;
  HRESULT SetCriteriaSetForCondense(VyrIQelCriteriaSet* set) override;
  HRESULT SetCriteriaSetForGeometry(VyrIQelCriteriaSet* set) override;
  HRESULT SetCriteriaSetForUser(VyrIQelCriteriaSet* set) override;
  VyrIQelCriteriaSet* GetCriteriaSetForShape() override;
  VyrIQelCriteriaSet* GetCriteriaSetForCondense() override;
  VyrIQelCriteriaSet* GetCriteriaSetForGeometry() override;
  VyrIQelCriteriaSet* GetCriteriaSetForUser() override;
  HRESULT SetCriteriaSet(VyrIQelCriteriaSet* set) override;
  VyrQelTessSupport* GetGeomSupport() override;
  HRESULT Register(VyrQelStObject* object) override;
  HRESULT UnRegister(VyrQelStObject* object) override;
  std::size_t SizeOf(unsigned char print) override;
  unsigned int GetTag() override;
  VyrQelStObject* FindElement(VyrIQelConnectivity* connectivity, int n, VyrQelStNode** nodes) override;
  VyrIQelConnectivity* GetConnectivity(unsigned int index) override;
  unsigned int GetNumberOf(int type) override;
  unsigned int GetNumberOfPartitions(int dimension) override;
  void* Export(VyrQelStObject* object) override;
  // C++ hides inherited overloads once a derived class declares one of the same name.
  // `VyrEQelStudioOfStudio` declares the forms for an object and for the whole studio, so this
  // form must be called there through a base class pointer.
  HRESULT Export(VyrQelStListOfPartitions& partitions, int force) override;
  HRESULT Export(int force) override;
  HRESULT SetExternal(VyrQelStObject* object, void* external) override;
  HRESULT UpdateAssociativity() override;
  HRESULT ExportAssociativity() override;
  unsigned int GetExternalTag(VyrQelStObject* object) override;
  // The answer has to be checked, because a studio kind may refuse: `VyrEQelStudioOfStudio` fails
  // the request, and the entity then stays in the base studio.
  HRESULT DeleteExportedEntity(VyrQelStObject* object) override;
  HRESULT ReplaceExternal(VyrQelStObject* object, void* external) override;
  HRESULT GetAllElements(VyrQelStListOfObjects& elements) override;
  int IsUndoActive() override;
  HRESULT ActivateUndo() override;
  HRESULT UnActivateUndo() override;
  void SetExportUndo(int on) override;
  int GetIncrement(int type) override;
  // Hands out one of the user flag slots recorded in `_FlagOwners`. The slots are few and shared
  // by the whole studio, so an owner has to give its flag back with `FreeFlag` when its work is
  // done.
  int GetFlag(void* owner) override;
  HRESULT FreeFlag(int flag) override;
  void ResetMeshState() override;
  // Starts the count behind `GetNumberToRemesh` afresh, so read that number before calling this.
  void ResetToRemesh() override;
  int GetMeshState() override;
  HRESULT ComputeBox(VyrMathBox& box) override;
  // The tag is not a position. `_PartitionTags` turns it into an index, and `_PartitionsByTag`
  // holds the partition at that index.
  VyrIQelStPartition* GetPartition(unsigned int tag) override;
  HRESULT CreateNodes(VyrIQelStPartition* partition, int n, VyrQelNode** hostNodes, VyrQelStListOfObjects& nodes, int* kinds, int locateMode, int linkMode, VyrMathTransformation* transformation, unsigned char unique) override;
  HRESULT CreateEdge(VyrIQelStPartition* partition, VyrQelEdge* hostEdge, VyrQelStEdge*& edge, int& created, int locateMode, int linkMode, int orientation, VyrMathTransformation* transformation) override;
  HRESULT CreateFace(VyrIQelStPartition* partition, VyrQelFace* hostFace, VyrQelStFace*& face, int& created, int locateMode, int linkMode, int orientation, VyrMathTransformation* transformation) override;
  double GetGeometricTolerance() override;
  double GetGeometricResolution() override;
  double GetGeometricScale() override;
  int GetDimension() override;
  void SetDimension(int dimension) override;
  HRESULT CreateFromPartition(VyrIQelStPartition* source, VyrIQelStPartition*& created) override;
  VyrIQelStPartition* FindStPartition(void* exported) override;
  HRESULT CreateListOfCreatedPartitions() override;
  VyrRawCollint* GetListOfCreatedPartitions() override;
  HRESULT SetListOfDeletedPartitions(VyrRawCollint* tags) override;
  HRESULT CreateStack(VyrQelStStack*& stack) override;
  int IsInitialized() override;
  HRESULT OutOfMemory() override;
  int IsOutOfMemory() override;
  int IsExitRequested() override;
  void ExitRequested(int flag) override;
  HRESULT SetDebugger(VyrQelDebugger* debugger) override;
  VyrQelDebugger* GetDebugger() override;
  HRESULT AddToRemesh(VyrIQelStPartition* partition) override;
  HRESULT Import(VyrIQelStPartition* source, VyrIQelStPartition*& partition, unsigned char withObjects, unsigned char reuse, unsigned int* tag) override;
  double GetMeshSize() override;
  double GetMinMeshSize(unsigned char internal) override;
  double GetMaxMeshSize(unsigned char internal) override;
  HRESULT SetMeshSize(double size) override;
  HRESULT SetMinMeshSize(double size) override;
  HRESULT SetMaxMeshSize(double size) override;
  void SetSmooth1DMode(int mode) override;
  int GetSmooth1DMode() override;
  // The order is size, minimum, maximum here, in the getter, in the deviation sizes and in
  // `CheckMeshSizes`. All three are doubles, so the compiler accepts them in a wrong order without
  // a word.
  HRESULT SetMeshSizes(double size, double min, double max) override;
  void GetMeshSizes(double& size, double& min, double& max) override;
  void SetDeviationSizes(double size, double min, double max) override;
  void GetDeviationSizes(double& size, double& min, double& max) override;
  void SetMinGeomSize(double size) override;
  double GetMinGeomSize() override;
  VyrIQelStPartition* GetSupport(VyrIQelStPartition* partition) override;
  VyrIQelStPartition* GetSupport(VyrQelStObject* object) override;
  HRESULT BuildGeomSupport(VyrBaseUnknown* base) override;
  HRESULT OpenEdition() override;
  void SetMinimizeSimplex(int on) override;
  int GetMinimizeSimplex() override;
  VyrIQelStPartition* GetCurrentPartition() override;
  VyrQelPointOnSupport* CreatePoint() override;
  void ResetExported(VyrIQelStPartition* partition) override;
  HRESULT FlagExternalObjects(unsigned char withEdges) override;
  HRESULT ResetExportedEntities(unsigned char keepExternal) override;
  HRESULT SetParametricData(VyrIQelParametricData* data) override;
  VyrIQelParametricData* GetParametricData() override;
  HRESULT SortPartitions(VyrRawCollint& tags) override;
  void SetDebugMode(int mode) override;
  int GetDebugMode() override;
  void SetVerboseMode(int mode) override;
  int GetVerboseMode() override;
  VyrBaseUnknown* GetSubsetManager() override;
  int IsSimplexOnly() override;
  void SetSimplexOnly(int on) override;
  int IsNoSimplex() override;
  void SetNoSimplex(int on) override;
  HRESULT AddQuadraticPartition(VyrIQelStPartition* partition) override;
  void ClearQuadraticPartitions() override;
  VyrQelHashPTab* GetQuadraticPartitions() override;
  int MixElementOrder() override;
  void SetMixElementOrder(unsigned char on) override;
  int ElementOrder(VyrQelStObject* object) override;
  HRESULT AddDomainInfo(VyrIQelStPartition* partition, VyrString& info) override;
  int GetDomainsNumber() override;
  // The list and its strings stay the studio's: the list only points to strings held by
  // `_DomainInfoValues`. A caller must not delete them or keep the pointers after the studio is
  // gone.
  VyrQelList<VyrString>* GetDomainsInfos() override;
  HRESULT CheckMeshSizes(double size, double min, double max, VyrIQelStPartition* partition) override;
  int GetEditingMode() override;
  void SetEditingMode(int mode) override;
  HRESULT ReSize(double factor) override;
  HRESULT SetListOfSelectedPartitions(VyrRawCollint* tags) override;
  VyrRawCollint* GetListOfSelectedPartitions() override;
  HRESULT SetOptimizeConstraints(VyrIQelOptimizeConstraints* constraints) override;
  VyrIQelOptimizeConstraints* GetOptimizeConstraints() override;
  HRESULT SetFeatureRecognitionServices(VyrIQelFeatureRecognitionServices* services) override;
  VyrIQelFeatureRecognitionServices* GetFeatureRecognitionServices() override;
  void SetLimitRatioForSizeMap(double ratio) override;
  double GetLimitRatioForSizeMap() override;
  void SetMidSideNodeOnGeometry(int on) override;
  int GetMidSideNodeOnGeometry() override;
  void SetParityMode(int mode) override;
  int GetParityMode() override;
  void SetOptimizeRegularity(int level) override;
  int GetOptimizeRegularity() override;
  int IsPostProcessed() override;
  void UnPostProcessed() override;
  void PostProcessed() override;
  void SetAllowDegenerateElement(unsigned char on) override;
  int AllowDegenerateElement() override;

  // The virtual methods from here to `ResetMeshSizes` are introduced by this class rather than
  // overridden, so a derived studio can replace them but a caller needs a `VyrQelStudioBase` to
  // reach them.
  virtual HRESULT CreateWorkPartition(int dimension, VyrIQelStPartition*& partition);
  virtual HRESULT CreateFromPartitions(const VyrQelStListOfPartitions& partitions);
  virtual void SetLocalSupportMode(int mode);
  virtual int GetLocalSupportMode() const;
  virtual void Init();
  virtual HRESULT AddActive(VyrIQelStPartition* partition);
  virtual HRESULT RemoveActive(VyrIQelStPartition* partition);
  virtual HRESULT CheckInterNode();
  // `progress` is the host's progress object, only tested for null: with one, the progress bar is updated.
  virtual HRESULT OptimizeInternal(int mode, VyrBaseUnknown* progress, int optimizeSpecs);
  virtual void ResetMeshSizes();

  // Partition tags.
  HRESULT RegisterPartitionTag(VyrIQelStPartition* partition);
  // Undoes `RegisterPartitionTag`. The tag table and `_PartitionsByTag` have to change together,
  // or a lookup by tag could reach a partition that is already deleted.
  HRESULT UnRegisterPartitionTag(VyrIQelStPartition* partition);
  // Static, so the answer belongs to no single studio, unlike `_Tag`, which each studio has for
  // itself.
  static unsigned int GetHighestPartitionTag();

  // Managers set once.
  HRESULT SetSpecManager(VyrQelStSpecsManager* manager);
  HRESULT SetSubsetManager(VyrBaseUnknown* manager);

  void SetMinMeshSizeInternal(double size);
  // Spec registrations since the studio was made (the specs manager counts them), and the
  // partitions collected to be remeshed.
  void CountSpecRegistration() { ++_NbSpecRegistrations; }
  unsigned int GetNumberOfSpecRegistrations() const { return _NbSpecRegistrations; }
  // Gives the list itself, not a copy, so a change made through it is seen by the whole studio.
  // Adding a partition this way leaves `_NbToRemesh` as it was; `CountToRemesh` is a separate
  // call.
  VyrQelStListOfPartitions& GetListToRemesh() { return _ToRemesh; }
  // Top partitions handed to the remesh list or emptied since the last `ResetToRemesh`.
  void CountToRemesh() { ++_NbToRemesh; }
  unsigned int GetNumberToRemesh() const { return _NbToRemesh; }
  // The partition tags of the domain methods, in the order of `GetDomainsInfos`; null before the
  // first method is recorded.
  const VyrRawCollint* GetDomainTags() const { return _DomainTags.get(); }
  void SetMaxMeshSizeInternal(double size);

  // Objects.
  void Updated(VyrQelStObject* object);
  void CountObject(int type, int delta);
  // A negative delta works through unsigned wrap-around: with 5 elements and a delta of -2, the
  // cast gives 4294967294 and the sum wraps to 3. The count must be at least as large as what is
  // taken away, since removing 1 from 0 leaves 4294967295.
  void CountElement(int delta) { _NbElements += static_cast<std::uint32_t>(delta); }
  unsigned int GetNumberOfElements() const { return _NbElements; }
  int IsOptimized();
  // The free boundaries of the mesh: edge partitions with one son, in connected sets ordered by
  // continuity (`ranges`, count + 1 entries), with the orientation of their son on each.
  HRESULT GetContours(int& count, VyrQelStListOfPartitions& edges, int*& ranges, int*& orientations);

  // Undo.
  VyrQelStTransaction* GetCurrentTransaction();
  // Only stores the pointer: the former transaction is neither closed nor released, and no
  // reference is taken on the new one. The caller has to settle the former one first and set null
  // before the current one is destroyed.
  void SetCurrentTransaction(VyrQelStTransaction* transaction) { _CurrentTransaction = transaction; }
  // Reads the field and does nothing else, so it answers null when no transaction is set. Use it
  // to test for a transaction without going through `GetCurrentTransaction`, which is not const.
  VyrQelStTransaction* GetCurrentTransactionPointer() const { return _CurrentTransaction; }
  int GetExportUndo() const { return _ExportUndo; }
  // Static, so it has no studio to draw on and works from the object it is given.
  static VyrQelMemento* BuildNewMemento(VyrBaseUnknown* object);

  // Stack slots, for the stacks.
  void LockStack(VyrQelStStack* stack, int slot);
  // Ends what `LockStack` began. A slot that is not freed stays taken for the other stacks of this
  // studio.
  void FreeStack(int slot);
  // The stack that holds a slot, or null.
  VyrQelStStack* GetStackOwner(int slot) const
  {
    // The bounds are tested before the array is read. With six slots, 0 to 5 are looked up, while
    // -1 and 6 answer null just as a slot without a stack does, so null alone does not prove that
    // the slot can be used.
    return slot >= 0 && slot < kVyrQelStNbStacks ? _StackOwners[slot] : nullptr;
  }
  // Const, so it finds a slot but does not reserve it. Call `LockStack` straight after: two calls
  // with no lock between them see the same slots and can give the same one.
  int GetFreeStackSlot() const;
  VyrQelStStack* GetStack() const { return _Stack; }

  // Optimisation bookkeeping.
  int NeedsOptim(VyrIQelStPartition* partition);
  void UpdateToOptimFlags();
  void UpdateNeighborFlags(VyrIQelStPartition* partition);
  void ResetToOptim();
  void ResetHasBeenModified();
  void ResetQualityStatus();
  HRESULT DisableSmoothingForHoles(VyrQelStListOfPartitions& partitions);
  void PrintCountMeshOperators(int pass) const;
  void ResetCountMeshOperators();
  // `which` selects the entry and the two numbers go to its `tried` and `executed` counters. For
  // `Swaps`, whose value is 9, 10 attempts of which 4 succeeded add 10 and 4 to the tenth entry.
  void AddOperatorCounts(VyrQelStOperator which, unsigned int attempted, unsigned int executed);
  void GetOperatorCounts(VyrQelStOperator which, unsigned int& attempted, unsigned int& executed) const;

  // One list per studio, lent by reference to spare each caller its own. Its content lasts only
  // until the next user fills it, so do not hold it across a call that may use the work nodes too.
  // The same goes for the work edges.
  VyrQelStListOfObjects& GetWorkNodes() { return _WorkNodes; }
  VyrQelStListOfObjects& GetWorkEdges() { return _WorkEdges; }
  // Null as long as the studio has no transformation. The studio keeps ownership, so the pointer
  // is for reading only.
  const VyrMathTransformation* GetTransformation() const { return _Transformation.get(); }

  // Static: the number concerns all the studios of the process, not this one.
  static int GetNumberOfStudios();

protected:
  // The work of one mesh operator: how often it was tried and how often it was carried out, so
  // `executed` should not pass `tried`.
  struct OperatorCount
  {
    std::uint32_t tried = 0;
    std::uint32_t executed = 0;
  };

  // Indexed by the value of `VyrQelStOperator`, a scoped enum that needs an explicit cast to
  // become an index. Each entry starts at zero through the initialisers of `OperatorCount`.
  OperatorCount _OperatorCounts[kVyrQelStNbOperators];
  double _GeometricTolerance = 0.0;
  double _GeometricResolution = 0.0;
  double _GeometricScale = 0.0;
  double _MeshSize = 0.0;
  double _MinMeshSize = 0.0;
  double _MaxMeshSize = 0.0;
  double _MinGeomSize = 0.0;
  double _DeviationSizes[3] = {};
  // The mesh, minimum, maximum and geometric sizes are each held twice, in this requested set and
  // in the set above. Code that changes a size has to know which of the two it means.
  double _RequestedMeshSize = 0.0;
  double _RequestedMinMeshSize = 0.0;
  double _RequestedMaxMeshSize = 0.0;
  double _RequestedMinGeomSize = 0.0;
  // Bare addresses that only identify the owners: through `const void*` the studio can neither
  // reference nor release them. All are null at the start, when no flag is given out.
  const void* _FlagOwners[VyrQelStNbUFlags] = {};
  VyrQelStStack* _StackOwners[kVyrQelStNbStacks] = {};
  VyrQelStListOfObjects _WorkNodes{10};
  VyrQelStListOfObjects _WorkEdges{10};
  VyrQelStListOfPartitions _ToRemesh{10};
  std::uint32_t _NbObjects[kVyrQelStNumberOfTypes] = {};
  // Indexed by object type: 4 for type 0, 2 for types 1 and 2, and 0 for types 3 and 4. Types
  // beyond the values listed here also start at 0, so a new type that needs an increment has to be
  // given one.
  std::uint16_t _Increments[kVyrQelStNumberOfTypes] = {4, 2, 2, 0, 0};
  std::int32_t _Initialized = 0;
  // The two ends of the chain of partitions, both null while the studio has none. Adding or
  // deleting a partition at an end has to update the matching pointer, and with a single partition
  // both point to it.
  VyrQelExtIStPartition* _FirstPartition = nullptr;
  VyrQelExtIStPartition* _LastPartition = nullptr;
  // This and `_CurrentImplementation` describe the same partition and must be set and cleared
  // together, also when that partition is deleted. Otherwise calls through the one would act on a
  // different partition from calls through the other.
  VyrIQelStPartition* _CurrentPartition = nullptr;
  VyrQelExtIStPartition* _CurrentImplementation = nullptr;  // that of the current partition, when there is one
  // These pointers do not own the partitions, which belong to the chain. An entry is meaningful
  // only for an index that `_PartitionTags` gives for a registered tag.
  std::vector<VyrIQelStPartition*> _PartitionsByTag;  // by index of the tag table
  VyrQelTessSupport* _GeomSupport = nullptr;
  VyrIQelSizeMap* _SizeMap = nullptr;
  VyrIQelCriteriaSet* _CriteriaSet = nullptr;
  VyrIQelCriteriaSet* _CriteriaSetForShape = nullptr;
  VyrIQelCriteriaSet* _CriteriaSetForCondense = nullptr;
  VyrIQelCriteriaSet* _CriteriaSetForGeometry = nullptr;
  VyrIQelCriteriaSet* _CriteriaSetForUser = nullptr;
  VyrBaseUnknown* _Base = nullptr;
  VyrQelStTransaction* _CurrentTransaction = nullptr;
  VyrIQelMementoFactory* _Undo = nullptr;
  VyrQelStVisu* _Visu = nullptr;
  VyrQelStNodeIndex _ExpNodes;  // by host entity
  // A plain array of pointers that does not know its own length: `_NbConnectivities` holds it, and
  // an index has to be checked against that count first.
  VyrIQelConnectivity** _Connectivities = nullptr;
  VyrQelStStack* _Stack = nullptr;
  VyrQelRulesSet* _RulesSet = nullptr;
  VyrQelStSpecsManager* _SpecsManager = nullptr;
  VyrBaseUnknown* _SubsetManager = nullptr;
  VyrIQelStPartitionManager* _PartitionManager = nullptr;
  VyrIQelOptimizeConstraints* _OptimizeConstraints = nullptr;
  VyrIQelFeatureRecognitionServices* _FeatureRecognitionServices = nullptr;
  std::unique_ptr<VyrRawCollint> _CreatedPartitions;
  // A plain pointer, unlike the list of created partitions above, which is deleted with the
  // studio. Destroying the studio does not free this list or the selected one below.
  VyrRawCollint* _DeletedPartitions = nullptr;
  VyrRawCollint* _SelectedPartitions = nullptr;
  // Runs parallel to `_DomainInfos`: the entries at the same position describe the same domain.
  // Add to both or to neither, or each later method would be read for the wrong partition.
  std::unique_ptr<VyrRawCollint> _DomainTags;
  int _Phase2OptimLevel = 0;
  // The list must not delete its elements: `_DomainInfoValues` owns them, and they would be freed
  // twice.
  std::unique_ptr<VyrQelList<VyrString>> _DomainInfos;
  // Each string has its own allocation, so when the vector grows only the `unique_ptr`s move and
  // the addresses kept in `_DomainInfos` stay valid. A plain vector of strings would leave them
  // dangling.
  std::vector<std::unique_ptr<VyrString>> _DomainInfoValues;  // the strings the list points to
  std::unique_ptr<VyrMathTransformation> _Transformation;
  VyrQelPath* _Path = nullptr;
  VyrQelDebugger* _Debugger = nullptr;
  std::unique_ptr<char[]> _MemoryReserve;
  VyrIQelParametricData* _ParametricData = nullptr;
  std::int32_t _DebugMode = 0;
  // Starts at 1, so a studio is verbose until told otherwise, while `_DebugMode` above starts at
  // 0.
  std::int32_t _VerboseMode = 1;
  std::uint32_t _Tag = 0;
  std::uint32_t _NbPartitions = 0;
  std::uint32_t _NbElements = 0;
  // The length of `_Connectivities`: indices 0 to 7, from `VyrQelStudioConnectivityNone` to
  // `VyrQelStudioConnectivityQd8`.
  std::uint32_t _NbConnectivities = 8;
  std::int32_t _MinimizeSimplex = 0;
  std::int32_t _Smooth1DMode = 0;
  std::int32_t _OptimizeRegularity = 0;
  std::int32_t _ElementOrder = 1;
  std::int32_t _Dimension = 2;
  // Not the length of `_ToRemesh`: partitions that were emptied count here too, so the two numbers
  // can differ.
  std::uint32_t _NbToRemesh = 0;
  std::uint32_t _NbSpecRegistrations = 0;
  std::int32_t _OutOfMemory = 0;
  std::int32_t _ExitRequested = 0;
  std::int32_t _EditingMode = 0;
  std::int32_t _MidSideNodeOnGeometry = 1;
  std::int32_t _ParityMode = 0;
  // Sixteen bits, although `SetExportUndo` takes an `int`. Keep to small values: 65536 converted
  // to this type becomes 0, which would read as off.
  std::uint16_t _ExportUndo = 0;
  std::uint16_t _NoProjection = 0;
  std::int16_t _LocalSupportMode = 0;
  std::int16_t _SimplexOnly = 0;
  std::int16_t _NoSimplex = 0;
  std::uint8_t _MixElementOrder = 0;
  std::uint8_t _AllowDegenerate = 0;
  double _LimitRatioForSizeMap = 0.0;
  std::unique_ptr<VyrQelHashPTab> _ExpNodeTab;
  // Gives the index in `_PartitionsByTag` for a partition's tag. It is null until a table is made,
  // so test it before a lookup.
  std::unique_ptr<VyrQelHashITab> _PartitionTags;
};
