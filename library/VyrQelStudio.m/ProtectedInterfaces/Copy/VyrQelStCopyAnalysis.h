// Finds which target boundary node answers to which source boundary node for a mesh copy between
// two face partitions whose loops carry the same numbers of nodes: exterior loops first, a
// characteristic node on each, and every cyclic shift of the target exterior loop in both senses
// scored by differences of distance-to-centre values; the shifts near the best are kept.
#pragma once

#include "VyrMathPoint.h"
#include "VyrQelStListOfObjects.h"
#include "VyrResult.h"

#include <vector>

class VyrIQelStPartition;
class VyrIQelStudio;

class VyrQelStCopyAnalysis
{
public:
  // One loop of a face.
  struct Contour
  {
    int _NbNodes = 0;
    bool _Sense = true;                // traversal sense of the target exterior: increasing when set
    std::vector<VyrMathPoint> _Points;  // node coordinates in loop order
    VyrQelStListOfObjects _Nodes{10};
    int _CharacPos = 0;
    std::vector<double> _Values;  // distance of each node to the centre of the loop's box
    std::vector<int> _Shifts;     // candidate shifts, in the order found (target exterior only)
    std::vector<int> _Senses;     // sense of each candidate
  };

  // Debug drawing of a point with a colour; nothing in the system sets one.
  class DrawHook
  {
  public:
    virtual ~DrawHook() = default;
    virtual void Draw(int index, const VyrMathPoint& point, int colour) = 0;
  };

  VyrQelStCopyAnalysis();
  virtual ~VyrQelStCopyAnalysis();

  HRESULT InitializeAnalysis(VyrIQelStudio* studio);
  HRESULT GetMatchPossibilities(VyrIQelStPartition*& source, VyrIQelStPartition*& target);
  HRESULT GetMatchingLists(int candidate, VyrQelStListOfObjects& sourceNodes, VyrQelStListOfObjects& targetNodes);
  HRESULT Reset();
  int GetNumberOfShifts() const { return _NbShifts; }
  void SetDumpLevel(int level) { _DumpLevel = level; }

  VyrQelStCopyAnalysis(const VyrQelStCopyAnalysis&) = delete;
  VyrQelStCopyAnalysis& operator=(const VyrQelStCopyAnalysis&) = delete;

private:
  friend class VyrQelStCopyMesh;

  HRESULT GetExteriorMatch(VyrIQelStPartition* source, VyrIQelStPartition*& target);
  HRESULT GetInformationFromDomain(VyrIQelStPartition* partition, std::vector<Contour>& records, int& count);
  HRESULT GetInformationFromMatchingContour(Contour& source, Contour& target);
  HRESULT GetCharacPosFromContour(Contour& source, Contour& target);
  HRESULT GetValuesFromContour(Contour& source, Contour& target);
  HRESULT SetListOfShifts(Contour& source, Contour& target);
  HRESULT GetShiftFirstTest(const Contour& source, Contour& target, double& best);
  HRESULT GetDeltaMin(const Contour& source, Contour& target, int& shift, double& best);
  HRESULT GetInteriorMatch(std::vector<Contour>& source, std::vector<Contour>& target);
  HRESULT GetMatchingNodesExterior(const Contour& source, const Contour& target, VyrQelStListOfObjects& sourceNodes,
                                   VyrQelStListOfObjects& targetNodes);
  HRESULT GetMatchingNodesInterior(const Contour& source, const Contour& target, VyrQelStListOfObjects& sourceNodes,
                                   VyrQelStListOfObjects& targetNodes);
  static HRESULT GetMinPointFromCenter(const VyrMathPoint* points, const VyrMathPoint& centre, int n,
                                       std::vector<int>& indices, int& count);
  static HRESULT GetMaxPointFromCenter(const VyrMathPoint* points, const VyrMathPoint& centre, int n,
                                       std::vector<int>& indices, int& count);
  static HRESULT GetContourPointsFromNodes(const VyrQelStListOfObjects& nodes, std::vector<VyrMathPoint>& points);
  static HRESULT GetDelta(const Contour& source, const Contour& target, int i, int j, double& delta);
  static HRESULT InitializeContours(std::vector<Contour>& records, int count);
  static HRESULT CopyContour(const Contour& from, Contour& to);
  HRESULT DisplayMatchingPoints(const VyrQelStListOfObjects& sourceNodes, const VyrQelStListOfObjects& targetNodes);
  HRESULT HoleMatch(std::vector<Contour>& records, int count, bool source);

  VyrIQelStPartition* _Source = nullptr;
  VyrIQelStPartition* _Target = nullptr;
  std::vector<Contour> _SourceContours;
  std::vector<Contour> _TargetContours;
  DrawHook* _DrawHook = nullptr;
  int _NbSourceContours = 0;
  int _NbTargetContours = 0;
  VyrIQelStudio* _Studio = nullptr;
  int _DumpLevel = 0;
  int _NbOperations = 0;
  int _NbShifts = 0;
};
