// A mesh part as a host makes one: in the host's analysis, on a body, meshed by the host's surface
// mesher with the rules of one element size. Each `Mesh` is a whole mesh request, which replays what
// the previous one stored. The part holds the specifications it made for the test, the connectors
// and paths it put under them, and releases them before itself.
#pragma once

#include "VyrBody.h"
#include "VyrHostOptions.h"
#include "VyrResult.h"

#include <memory>
#include <string>
#include <vector>

class VyrBaseUnknown;
class VyrCell;
class VyrIQelLocalSpecification;
class VyrIQelMeshManager;
class VyrIQelMeshPart;
class VyrObject;
class VyrQelPath;

// A made part of the examples (examples/made/NAME.step), read from the checkout: VYR_SOURCE_DIR, else
// the sources two folders above the build folder; a failed expectation when it cannot be read.
VyrBody_var VyrTestMadeExample(const char* name);

class VyrTestHostPart;

// A part of the shared corpus (its file as the index names it, "made/tube.step") meshed by the host's
// surface mesher at that size; failed expectations when it cannot be read or meshed into elements.
std::unique_ptr<VyrTestHostPart> VyrTestMeshedCorpusPart(const std::string& file, double size);

class VyrTestHostPart
{
public:
  using Point = std::vector<double>;

  // A part named `name` of a new manager, meshed in elements of that shape and order; the host's
  // library is loaded first.
  VyrTestHostPart(VyrBody_var body, const char* name, double size = 5.0,
                  VyrHostShape shape = VyrHostShape::QuadDominant, int order = 1);
  // A part meshed by the host's mesher of that command (surface, beam or hex) in elements of that shape;
  // a hex part carries the shape and the tetrahedra's kind as the host writes them.
  VyrTestHostPart(VyrBody_var body, const char* name, VyrHostCommand command, double size, VyrHostShape shape,
                  int order = 1);
  // A surface part meshed as the host meshes it for those options (its mesher feature and its rules).
  VyrTestHostPart(VyrBody_var body, const char* name, const VyrHostOptions& options);
  // Another part, named `name`, of the sibling's manager on the same body, meshed by a mesher of its
  // own. It must go before the sibling.
  VyrTestHostPart(VyrTestHostPart& sibling, const char* name, double size = 5.0);
  ~VyrTestHostPart();
  VyrTestHostPart(const VyrTestHostPart&) = delete;
  VyrTestHostPart& operator=(const VyrTestHostPart&) = delete;

  VyrIQelMeshPart* Part() const { return _part; }
  VyrQelPath* Support() const { return _support; }
  VyrBody* Body() const { return _body.Get(); }
  VyrObject* Feature() const { return _feature; }
  const std::vector<VyrIQelLocalSpecification*>& Specifications() const { return _specs; }

  // One whole request of the part's mesher; the errors it reports replace those reported before.
  HRESULT Mesh();
  // The same request, telling also whether it replayed the topology the request before stored.
  HRESULT Mesh(bool& replayed);
  // The same request, with the text its mesh-reference trace wrote in `traced`.
  HRESULT Mesh(std::string& traced);
  // The bytes the part stores for one of its components ("Mesh", "Topology"); none when it stores
  // nothing for it.
  std::vector<unsigned char> Stored(const char* component) const;
  int Elements() const;
  std::vector<Point> Nodes() const;
  // The distances from a of the nodes strictly inside the segment from a to b, sorted.
  std::vector<double> NodesAlong(const Point& a, const Point& b) const;
  // The keys of the errors reported during the last request.
  static std::string ReportedKeys();
  // Whether a point lies strictly inside the segment from a to b (within 1e-3 of it).
  static bool OnSegment(const Point& p, const Point& a, const Point& b);

  // A new specification of the late type on the part's component (null, and a failed expectation,
  // when the component offers none). The caller has declared the type.
  VyrIQelLocalSpecification* Create(const char* lateType, const char* component = "Mesh");
  // Puts cells of the part's body under the specification's supports of that name: through a
  // connector of their own, or on a path whose leaf carries no link, so that the specification's own
  // link answers.
  void AddSupport(VyrIQelLocalSpecification* spec, const char* list, const std::vector<VyrCell*>& cells,
                  bool throughConnector = true);
  // Puts cells of another body (a wire laid on the part, say) under the supports of that name, on a
  // path whose leaf carries no link.
  void AddSupport(VyrIQelLocalSpecification* spec, const char* list, VyrBody* other,
                  const std::vector<VyrCell*>& cells);
  // A distribution of `elements` on the edge, as the host saves it on the part; false when the
  // specification cannot be made.
  bool Distribute(VyrCell* edge, int elements);

private:
  VyrBody_var _body;
  bool _ownsManager = true;
  VyrIQelMeshManager* _manager = nullptr;
  VyrObject* _analysis = nullptr;
  VyrObject* _feature = nullptr;
  VyrIQelMeshPart* _part = nullptr;
  VyrQelPath* _support = nullptr;
  std::vector<VyrIQelLocalSpecification*> _specs;
  std::vector<VyrBaseUnknown*> _held;  // the connectors and paths put under the specifications
};
