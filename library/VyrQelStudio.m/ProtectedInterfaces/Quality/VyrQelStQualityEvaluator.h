// The local quality model of studio meshes.
//
// A user (a local operator, a smoothing pass, an analysis) loads a few studio elements, real ones
// or simulated ones given by connectivity and nodes, asks for `Evaluate`, and judges the result with
// a `VyrQelStQualityFilter`. The ratings themselves come from the studio's criteria set through one
// geometrical engine per element; the evaluator keeps the node, edge and element tables, aggregates
// the ratings per node and for the whole set, measures orientation, regularity and size deviation,
// and moves nodes on their support while smoothing.
//
// An evaluator serves one user at a time and is meant to be reused: `Init` forgets the loaded set
// and keeps every record, engine and array, so that reloading and rating allocate nothing once the
// tables are large enough. Calls report bad input through their result code (E_INVALIDARG for a
// null object, E_UNEXPECTED when no criteria set or no element is there); they never throw.
#pragma once

#include "VyrQelStQEElement.h"
#include "VyrQelStQEInfo.h"
#include "VyrResult.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class VyrIQelConnectivity;
class VyrIQelCriteriaSet;
class VyrIQelStPartition;
class VyrIQelStudio;
class VyrMathBox;
class VyrQelGeometricalEngine;
class VyrQelPointOnSupport;
class VyrQelStListOfObjects;
class VyrQelStNode;
class VyrQelStObject;
class VyrQelStStack;
struct VyrQelStQualityFilter;

class VyrQelStQualityEvaluator
{
public:
  enum SmoothMode : std::int32_t {
    Laplacian = 0,
    SmartLaplacian = 1,
    Gradient = 2,
    Offset = 3,
    Gradient3D = 4,
  };

  // NoSupport: engines work on the nodes' coordinates. OnSupport: engines work on the nodes' points
  // on support with the partition's geometry, and every rating activates the element's partition.
  enum SupportMode : std::int32_t {
    NoSupport = 0,
    OnSupport = 1,
  };

  // The quality status that a rating of a list of objects stores on studio faces.
  enum QualityStatus : std::uint32_t {
    NotRated = 0,
    AllFourthFlag = 1,
    Good = 2,
    Warning = 3,
    BadQuality = 4,
  };

  struct QENode
  {
    double _Worst = 0.0;
    double _Second = 0.0;
    double _Average = 0.0;
    double _Angle = -1.0;                        // target angle in degrees, -1 when unset
    VyrQelPointOnSupport* _Point = nullptr;      // working point, owned; null until SetPoint
    VyrQelPointOnSupport* _Committed = nullptr;  // last accepted position, owned
    std::vector<int> _Elements;                  // indices of the adjacent elements
    std::vector<int> _LocalIndices;              // the node's position in each of them
    std::vector<std::int16_t> _Marks;            // set by the gradient computations
    std::int32_t _Capacity = 0;
    std::int32_t _NbElements = 0;
    std::int32_t _Moved = 0;
    std::int32_t _Fixed = 0;
    VyrQelStNode* _Node = nullptr;
  };

  struct QEEdge
  {
    double _Size = -1.0;  // target size, -1 when unset
    VyrQelStNode* _Nodes[2] = {nullptr, nullptr};
  };

  // Recent ratings of studio elements under one criteria set, with the coordinates each was rated
  // at. A pass that loads the same unchanged elements again and again shares one with its
  // evaluators: an element whose connectivity and node coordinates are those of its kept rating,
  // to the bit, takes that rating again, since a rating off the support depends on nothing else.
  // Each element has one slot, found from its address, and a newer rating takes the slot of an
  // older one. The slots double, their entries kept, while more than half are taken, up to a
  // bound: the memory stays small and a pass over a small partition allocates little. They lie in
  // blocks of a fixed size, and a block's entries all go to the same two blocks of the doubled
  // slots, so that doubling holds one block more than it makes, not the old slots beside the new.
  // Only elements of up to four nodes are kept.
  class RatingMemo
  {
  public:
    static constexpr int kMaxNodes = 4;
    static constexpr int kFirstBits = 8;
    static constexpr int kLastBits = 15;
    struct Entry
    {
      const VyrQelStObject* _Object = nullptr;  // null: a free slot
      const VyrIQelConnectivity* _Connectivity = nullptr;
      std::int32_t _NbNodes = 0;
      std::array<double, 3 * kMaxNodes> _Coordinates{};
      double _Quality = 0.0;
      double _Second = 0.0;
      std::int32_t _Bad = 0;
      std::int32_t _Warning = 0;
      std::int32_t _Third = 0;
      std::int32_t _Fourth = 0;
    };
    // The slot of `object` under `criteriaSet`; a set other than the last one empties the memo.
    Entry& Slot(const VyrQelStObject* object, const VyrIQelCriteriaSet* criteriaSet);
    void Clear();

  private:
    static constexpr int kBlockBits = kFirstBits;  // a block holds 2 to this power slots
    using Block = std::unique_ptr<Entry[]>;
    void Grow();

    const VyrIQelCriteriaSet* _CriteriaSet = nullptr;  // of the entries
    std::vector<Block> _Blocks;                        // allocated on first use
    std::size_t _Taken = 0;                            // slots holding an element
    int _Bits = 0;                                     // the slots are 2 to this power
  };

  struct SmoothInfo
  {
    VyrQelStQEInfo _Before;
    VyrQelStQEInfo _After;
    std::int32_t _Moved = 0;
  };

  // Tolerances of the node moves: of the characteristic length for lengths, absolute for ratings.
  static const double _EspilonLength;
  static const double _EspilonShape;
  // Statistics counters that DumpStats prints and resets.
  static int _NbEvaluations;
  static int _NbElementEvaluations;
  static double _Cpu;

  explicit VyrQelStQualityEvaluator(VyrIQelStudio* studio);
  virtual ~VyrQelStQualityEvaluator();
  VyrQelStQualityEvaluator(const VyrQelStQualityEvaluator&) = delete;
  VyrQelStQualityEvaluator& operator=(const VyrQelStQualityEvaluator&) = delete;

  // Loading.
  HRESULT Init();
  HRESULT AddElement(VyrQelStObject* object);
  HRESULT AddElement(const VyrIQelConnectivity* connectivity, int nbNodes, VyrQelStNode* const* nodes,
                     VyrIQelStPartition* partition);
  HRESULT SetCriteriaSet(VyrIQelCriteriaSet* criteriaSet);

  VyrIQelCriteriaSet* GetCriteriaSet() const { return _CriteriaSet; }
  VyrIQelStudio* GetStudio() const { return _Studio; }
  SupportMode GetSupportMode() const { return static_cast<SupportMode>(_SupportMode); }
  void SetSupportMode(SupportMode mode) { _SupportMode = mode; }
  // Rates through `memo` (not owned; null: none) from now on; ratings on the support are not kept.
  void SetRatingMemo(RatingMemo* memo) { _Memo = memo; }
  // PushNode keeps, from one call to the next, whether each partition takes smoothing: for a pass
  // in which nodes only move, so that no partition changes or goes while the verdicts are kept.
  void KeepPushVerdicts()
  {
    _KeepPushVerdicts = true;
    _PushVerdicts.clear();
  }
  const VyrQelStQEInfo* GetInfos() const { return &_Infos; }
  const SmoothInfo* GetSInfos() const { return &_SmoothInfo; }
  QENode* GetQENodes(int& count);
  // The edge table holds the edges of every element loaded: it is filled when first read.
  QEEdge* GetQEEdges(int& count);
  // A new array (the caller deletes it with delete[]) of the element engines in element order.
  HRESULT GetGeometricalEngines(int& count, VyrQelGeometricalEngine**& engines) const;

  // Lookup: an index in the node or edge table, or -1.
  int Find(const VyrQelStNode* node) const;
  int Find(const VyrQelStNode* first, const VyrQelStNode* second);
  // 1 when the entry is new (index: the next free one), 0 when found.
  int FindOrAdd(VyrQelStNode* node, int& index);
  int FindOrAdd(VyrQelStNode* first, VyrQelStNode* second, int& index);

  // Rating.
  HRESULT Evaluate(VyrQelStQEElement* element);
  HRESULT Evaluate();

  // Filter tests: 1 when the filter selects (finds bad) the record, the first count records or the
  // whole set; the list form rates each object alone and stores its quality status.
  static int IsSelected(const VyrQelStQEElement* element, const VyrQelStQualityFilter* filter);
  static int IsSelected(int count, const VyrQelStQEElement* elements, const VyrQelStQualityFilter* filter);
  static int IsSelected(const VyrQelStQEInfo* infos, const VyrQelStQualityFilter* filter);
  unsigned char IsSelected(VyrQelStListOfObjects& objects, const VyrQelStQualityFilter* filter,
                           unsigned char skip);

  // Measures.
  HRESULT ComputeOrientation(int& oriented, double& worst, int flag);
  double ComputeOrientation(const QENode* node, const double (*vectors)[3]) const;
  int ComputeNormals();
  int ComputeNormals(const QENode* node);
  HRESULT ComputeRegularity(int weighted);
  HRESULT ComputeAngle(const QENode* node, double& angle) const;
  HRESULT SetAngle(QENode* node, double angle);
  HRESULT SetSize(QEEdge* edge, double size);
  HRESULT ComputeLambda();
  HRESULT ComputeBox(VyrMathBox& box) const;
  static HRESULT DumpStats();

  // Node moves.
  HRESULT SetPoint(QENode* node, const VyrQelPointOnSupport* point);
  HRESULT MoveNode(const VyrQelPointOnSupport* point, QENode* node);
  // A trial position: moves the engines only, not the points; the next Evaluate rates the node's
  // elements there.
  void ChangeCoordinates(const double coordinates[3], QENode* node);
  void GetCaracteristicLength(double& length, const QENode* node);
  int IsDistanceValid(const QENode* node, double distance);

  // Directions of a move; every one sets its outputs to 0 first.
  HRESULT ComputeLaplacian(QENode* node, double direction[3], double& length);
  HRESULT ComputeGradient(QENode* node, double direction[3], double& step, double& slope);
  HRESULT ComputeGradient3D(QENode* node, double direction[3], double& step, double& slope);
  HRESULT ComputeOffset(QENode* node, double direction[3], double& step, double& slope);
  HRESULT ComputeMargin(QENode* node, double& tangential, double& normal);

  // Smoothing: one node under one or two margins, or the whole loaded set until the filter no
  // longer selects it.
  HRESULT Smooth(QENode* node, SmoothMode mode, double margin);
  HRESULT Smooth(QENode* node, SmoothMode mode, double tangentialMargin, double normalMargin);
  HRESULT Smooth(const VyrQelStQualityFilter* filter, int nbPasses);
  int PushNode(VyrQelStStack* stack, VyrQelStNode* node, VyrQelStQEInfo& infos,
               const VyrQelStQualityFilter* filter, unsigned char skip);
  HRESULT StackNodes(const VyrQelStQualityFilter* filter, VyrQelStStack* input, VyrQelStStack* output);

protected:
  int AddNode(VyrQelStNode* node, int localIndex);
  int AddEdge(VyrQelStNode* first, VyrQelStNode* second);
  void BuildEdges();
  int FindEdge(const VyrQelStNode* first, const VyrQelStNode* second) const;
  HRESULT ComputeQuadOrientation(VyrQelGeometricalEngine* engine, double& value);
  int ComputeWeight(const QENode* node) const;
  void ComputeCaracteristicLength(const QENode* node);
  HRESULT ComputeNormal(VyrIQelStudio* studio, VyrIQelStPartition* partition, const double coordinates[3],
                        double normal[3], const QENode* node);
  void IndexNode(int index);
  void IndexEdge(int index);
  RatingMemo::Entry* MemoEntry(const VyrQelStQEElement& element);

private:
  // An engine off the support set aside by a record that took another connectivity or mode.
  struct SpareEngine
  {
    const VyrIQelConnectivity* _Connectivity = nullptr;
    std::unique_ptr<VyrQelGeometricalEngine> _Engine;
  };

  SmoothInfo _SmoothInfo;
  VyrQelStQEInfo _Infos;
  std::unique_ptr<VyrQelStListOfObjects> _WorkList;
  double _CaracteristicLength = -1.0;
  VyrIQelStudio* _Studio = nullptr;
  VyrIQelCriteriaSet* _CriteriaSet = nullptr;  // referenced
  RatingMemo* _Memo = nullptr;
  // Open-addressing indexes of the node and edge tables (entry: table index, -1 free). They keep
  // their size across Init, so that reloading a set of the same size allocates nothing.
  std::vector<std::int32_t> _NodeSlots;
  std::vector<std::int32_t> _EdgeSlots;
  std::vector<QENode> _Nodes;
  std::vector<QEEdge> _Edges;
  std::vector<VyrQelStQEElement> _Elements;
  std::vector<unsigned char> _EnginesOnSupport;  // by element record: whether its engine is of the support
  std::vector<double> _ElementNormals;
  std::vector<double> _WorkCoordinates;  // three a node of the element being added
  std::vector<const double*> _WorkCoordinatePointers;
  std::vector<VyrQelPointOnSupport*> _WorkPoints;
  std::vector<VyrQelStNode*> _WorkNodes;
  std::unordered_map<const VyrIQelStPartition*, bool> _PushVerdicts;  // whether PushNode takes a partition
  std::unique_ptr<VyrQelGeometricalEngine> _TriangleEngine;
  std::vector<SpareEngine> _SpareEngines;
  std::int32_t _ElementCapacity = 0;
  std::int32_t _NbElements = 0;
  std::int32_t _Evaluated = 0;
  std::int32_t _NbNodes = 0;
  std::int32_t _NodeCapacity = 0;
  std::int32_t _NbEdges = 0;
  std::int32_t _EdgeCapacity = 0;
  std::int32_t _EdgesBuilt = 0;  // the elements whose edges the edge table holds, from the first
  // The connectivity and node count whose edge lists were last checked against each other.
  const VyrIQelConnectivity* _EdgesCheckedFor = nullptr;
  std::int32_t _EdgesCheckedNodes = -1;
  std::int32_t _WorkCapacity = 0;
  std::int32_t _OrientationCheck = -1;
  std::int32_t _SupportMode = NoSupport;
  bool _KeepPushVerdicts = false;
  // The partition whose support the last smoothing of one node under one margin made active, null
  // when it made none active.
  VyrIQelStPartition* _SmoothActivated = nullptr;
};
