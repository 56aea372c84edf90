// A component of a mesh part whose state is stored in the part's stream for it ("Topology", "Mesh").
// Each operation takes the stream access of the component (`VyrQelStreamServices::GetStreamForFeature`).
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrQelStreamStatus.h"

class VyrIQelStreamAccess;

extern const IID IID_VyrIQelStreamComponent;

class VyrIQelStreamComponent : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelStreamComponent)

public:
  // Whether the stored stream may be replayed (status 4) or not (2).
  virtual HRESULT CheckStream(VyrIQelStreamAccess* stream, VyrQelStreamStatus& status) = 0;
  // Reads the stored stream back into the component.
  virtual HRESULT UnStream(VyrIQelStreamAccess* stream, VyrQelStreamStatus& status) = 0;
  // Writes the component into the stream.
  virtual HRESULT Stream(VyrIQelStreamAccess* stream, VyrQelStreamStatus& status) = 0;
  // The object whose state the component streams, and forgetting it.
  virtual HRESULT SetSourceObject(VyrBaseUnknown* object, int flag) = 0;
  virtual HRESULT ResetSource() = 0;
  // Installs the software configuration stored with the stream; S_FALSE for an empty stream.
  virtual HRESULT UnStreamSoftwareConfiguration(VyrIQelStreamAccess* stream) = 0;
  // Reads the table of streamed objects.
  virtual HRESULT UnStreamResult(VyrIQelStreamAccess* stream, VyrQelStreamStatus& status) = 0;
  // The version stored with the stream.
  virtual unsigned GetStreamTopologyVersion(VyrIQelStreamAccess* stream) = 0;
};
