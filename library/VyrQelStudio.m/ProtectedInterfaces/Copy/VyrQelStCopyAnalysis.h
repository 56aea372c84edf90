// Finds which target boundary node answers to which source boundary node for a mesh copy between
// two face partitions whose loops carry the same numbers of nodes: exterior loops first, a
// characteristic node on each, and every cyclic shift of the target exterior loop in both senses
// scored by differences of distance-to-centre values; the shifts near the best are kept.
#pragma once

#include "VyrQelStListOfObjects.h"
#include "VyrResult.h"

class VyrIQelStPartition;
class VyrIQelStudio;
class VyrMathPoint;

class VyrQelStCopyAnalysis
{
public:
  // One loop of a face.
  struct Contour
  {
    int NbNodes = 0;
    unsigned char Sense = 0;
    VyrMathPoint* Points = nullptr;  // owned, NbNodes + 1
    VyrQelStListOfObjects Nodes{10};
    int CharacPos = 0;
    double* Values = nullptr;  // owned, NbNodes + 1
    int* Shifts = nullptr;     // owned, room grows with the candidates
    int* Senses = nullptr;     // owned
    int ShiftCapacity = 0;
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
  HRESULT SetListOfShifts(Contour& source, Contour& target);

  VyrIQelStPartition* _Source = nullptr;
  VyrIQelStPartition* _Target = nullptr;
  Contour* _SourceContours = nullptr;
  Contour* _TargetContours = nullptr;
  void* _DrawHook = nullptr;
  int _NbSourceContours = 0;
  int _NbTargetContours = 0;
  VyrIQelStudio* _Studio = nullptr;
  int _DumpLevel = 0;
  int _NbOperations = 0;
  int _NbShifts = 0;
};
