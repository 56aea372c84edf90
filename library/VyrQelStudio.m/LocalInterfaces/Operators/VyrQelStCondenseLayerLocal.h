// Helpers shared by the sources of the layer condensation: its quality thresholds, the sons and
// nodes of a mesh object, edge lengths and distances, and a node thawed for the time of a trial.
#pragma once

#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStStack.h"

#include <memory>
#include <vector>

namespace VyrQelStCondenseLayerLocal
{
constexpr double kKeepRatio = 0.9;
constexpr double kDegenerateAngle = 5.0;  // degrees, of "MinAngle"
constexpr int kSimulationSmoothing = 4;

const VyrQelStQualityFilter kBad{VyrQelStQualityFilter::Bad, 1.0};
const VyrQelStQualityFilter kAnyBad{VyrQelStQualityFilter::Bad, 0.0};

struct StackDeleter
{
  void operator()(VyrQelStStack* stack) const { delete stack; }
};
using OwnedStack = std::unique_ptr<VyrQelStStack, StackDeleter>;

std::vector<VyrQelStObject*> Sons(const VyrQelStObject* object, int dimension);
std::vector<VyrQelStObject*> NodesOf(const VyrQelStObject* object);
VyrQelStNode* OtherEnd(const VyrQelStEdge* edge, const VyrQelStObject* node);
double SquareDistanceToSegment(const double point[3], const double a[3], const double b[3]);
double EdgeLength(const VyrQelStEdge* edge);

// Remembers a node's frozen state, unfreezes it, and gives the state back when it goes.
class Thawed
{
public:
  explicit Thawed(VyrQelStObject* object) : _Object(object), _Frozen(object && object->IsFrozen())
  {
    if (_Frozen)
      _Object->UnFreeze();
  }
  ~Thawed() { Restore(); }
  void Restore()
  {
    if (_Object && _Frozen)
      _Object->Freeze(0);
    _Object = nullptr;
  }
  void Keep() { _Object = nullptr; }

private:
  VyrQelStObject* _Object;
  bool _Frozen;
};
}  // namespace VyrQelStCondenseLayerLocal
