// The stream component of the studio on the mesher objects: the mesher frame saves the studio of a
// mesh part into the part's "Mesh" stream through it, and replays the stream at the start of the
// next request. Before a replay it tells whether the stream is still usable: written under the
// same stream parameters (the mesher's rule set) and on mesh domains that were not modified since.
//
// Statuses: 2 nothing to replay (no stream, another rule set, or a stream that cannot be read),
// 3 usable although some mesh domains changed, 4 up to date (check) or replayed (unstream).
#pragma once

#include "VyrIQelStreamComponent.h"

#include <cstdint>

class VyrIQelStudio;
class VyrQelStudioOfMesh;

class VyrEQelStudioOfMeshStream : public VyrIQelStreamComponent
{
  VYR_DECLARE_CLASS(VyrEQelStudioOfMeshStream)

public:
  VyrEQelStudioOfMeshStream();
  ~VyrEQelStudioOfMeshStream() override;

  // Keeps the owner's studio and, when given, the mesh part (one reference each). E_INVALIDARG for
  // a null owner, E_FAIL when the owner has no studio.
  HRESULT Init(VyrBaseUnknown* owner, VyrBaseUnknown* meshPart);
  // Releases both.
  HRESULT Reset();

  // VyrIQelStreamComponent
  HRESULT CheckStream(VyrIQelStreamAccess* stream, VyrQelStreamStatus& status) override;
  HRESULT UnStream(VyrIQelStreamAccess* stream, VyrQelStreamStatus& status) override;
  HRESULT Stream(VyrIQelStreamAccess* stream, VyrQelStreamStatus& status) override;
  HRESULT SetSourceObject(VyrBaseUnknown* object, int flag) override;  // Init without mesh part
  HRESULT ResetSource() override;                                      // Reset
  HRESULT UnStreamSoftwareConfiguration(VyrIQelStreamAccess* stream) override;  // E_NOTIMPL
  HRESULT UnStreamResult(VyrIQelStreamAccess* stream, VyrQelStreamStatus& status) override;  // E_NOTIMPL
  unsigned GetStreamTopologyVersion(VyrIQelStreamAccess* stream) override;  // 0

private:
  VyrQelStudioOfMesh* GetStudioOfMesh() const;
  // The start of a read (check or replay): the status set to reading, then the stored bytes of the
  // stream. S_FALSE with the status unusable when none are stored; E_INVALIDARG without
  // a stream, E_UNEXPECTED before Init.
  HRESULT ReadStoredBytes(VyrIQelStreamAccess* stream, VyrQelStreamStatus& status, std::uint32_t& length,
                          const unsigned char*& bytes) const;

  VyrIQelStudio* _Studio = nullptr;    // referenced
  VyrBaseUnknown* _MeshPart = nullptr;  // referenced
};
