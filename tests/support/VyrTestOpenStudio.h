// A part on a body, meshed by the host's surface mesher with the host's rules of the options, into
// a studio that stays open: its face partitions can be emptied and meshed again by a test. The
// request is released at the end, then the part, its mesher and the manager.
#pragma once

#include "VyrBody.h"
#include "VyrHostOptions.h"

#include <functional>
#include <set>
#include <vector>

class VyrBaseUnknown;
class VyrIQelMeshManager;
class VyrIQelMeshPart;
class VyrIQelMesher;
class VyrIQelStPartition;
class VyrIQelStSpec;
class VyrIQelStudio;
class VyrQelStObject;
class VyrQelGenericMesher;
class VyrQelRulesSet;

class VyrTestOpenStudio
{
public:
  // `addRules`, when given, adds rules of its own to the host's before the part takes them.
  VyrTestOpenStudio(VyrBody* body, const VyrHostOptions& options,
                    const std::function<void(VyrQelRulesSet&)>& addRules = {});
  ~VyrTestOpenStudio();
  VyrTestOpenStudio(const VyrTestOpenStudio&) = delete;
  VyrTestOpenStudio& operator=(const VyrTestOpenStudio&) = delete;

  // Null when the request failed on its way.
  VyrIQelStudio* studio = nullptr;
  // The studio's face partitions, in the studio's order.
  std::vector<VyrIQelStPartition*> faces;

  // A spec of the late type on the face with that "MeshSize", made by the studio's specs manager;
  // one reference for the caller, null when none can be made.
  VyrIQelStSpec* MakeSpec(VyrIQelStPartition* face, double size, const char* lateType) const;
  // The nodes of the face's boundary mesh, as the surface generators read it.
  std::set<VyrQelStObject*> BoundaryNodes(VyrIQelStPartition* face) const;

private:
  VyrIQelMeshManager* _manager = nullptr;
  VyrBaseUnknown* _analysis = nullptr;
  VyrBaseUnknown* _feature = nullptr;
  VyrIQelMeshPart* _part = nullptr;
  VyrIQelMesher* _mesher = nullptr;
  VyrQelGenericMesher* _frame = nullptr;
};
