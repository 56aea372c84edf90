/*
 * Connects a studio to the stream kept with its part: it writes the studio's partitions out as
 * bytes, replays them, and tells beforehand whether a replay is still valid. Init must have stored
 * a studio before Stream, UnStream or CheckStream can work. The byte format belongs to
 * VyrQelStMeshStream, which is built on the stack for one request. UnStream and CheckStream both
 * fetch their bytes through ReadStoredBytes and answer through the status, so an S_OK result alone
 * does not mean that the stream can be replayed.
 */
#include "VyrEQelStudioOfMeshStream.h"

#include "VyrFillDictionary.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrIQelStreamAccess.h"
#include "VyrIQelStreamParameterAccess.h"
#include "VyrIQelStudio.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStMeshStream.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <memory>

VYR_DEFINE_EXTENSION(VyrEQelStudioOfMeshStream, VyrIQelStreamComponent, "VyrQelTopologyMesher",
                     "VyrQelSurfaceRulesMesher_Memory");
VYR_REGISTER_BOA(VyrIQelStreamComponent, VyrEQelStudioOfMeshStream);

namespace
{
constexpr const char* kClassName = "VyrEQelStudioOfMeshStream";

VyrTrace* Print() { return VyrQelTraceServices::_Print; }
}  // namespace

VyrEQelStudioOfMeshStream::VyrEQelStudioOfMeshStream() { VyrQelTraceServices::RegisterObject(1, this, kClassName); }

VyrEQelStudioOfMeshStream::~VyrEQelStudioOfMeshStream()
{
  Reset();
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

// Takes one reference on the studio, through QueryInterface, and one on the mesh part; Reset gives
// both back. A null mesh part is accepted and leaves the one already held in place, which is what
// happens on a call from SetSourceObject.
HRESULT VyrEQelStudioOfMeshStream::Init(VyrBaseUnknown* owner, VyrBaseUnknown* meshPart)
{
  if (!owner)
    return E_INVALIDARG;
  void* found = nullptr;
  if (FAILED(owner->QueryInterface(IID_VyrIQelStudio, &found)) || !found)
    return VYR_FAIL("the owner is not a studio");
  // The old studio is released only after the new one has been obtained, so a call with the same
  // owner cannot drop the last reference in between, and a failed query leaves the component as it
  // was.
  if (_Studio)
    _Studio->Release();
  _Studio = static_cast<VyrIQelStudio*>(found);
  if (meshPart)
  {
    meshPart->AddRef();
    if (_MeshPart)
      _MeshPart->Release();
    _MeshPart = meshPart;
  }
  return S_OK;
}

HRESULT VyrEQelStudioOfMeshStream::Reset()
{
  if (_Studio)
    _Studio->Release();
  _Studio = nullptr;
  if (_MeshPart)
    _MeshPart->Release();
  _MeshPart = nullptr;
  return S_OK;
}

HRESULT VyrEQelStudioOfMeshStream::SetSourceObject(VyrBaseUnknown* object, int) { return Init(object, nullptr); }

HRESULT VyrEQelStudioOfMeshStream::ResetSource() { return Reset(); }

HRESULT VyrEQelStudioOfMeshStream::UnStreamSoftwareConfiguration(VyrIQelStreamAccess*) { return E_NOTIMPL; }

HRESULT VyrEQelStudioOfMeshStream::UnStreamResult(VyrIQelStreamAccess*, VyrQelStreamStatus&) { return E_NOTIMPL; }

unsigned VyrEQelStudioOfMeshStream::GetStreamTopologyVersion(VyrIQelStreamAccess*) { return 0; }

// Returns a borrowed pointer that the caller must not release. It is null when no studio is held,
// when the studio has no implementation, or when the implementation is of another class.
VyrQelStudioOfMesh* VyrEQelStudioOfMeshStream::GetStudioOfMesh() const
{
  VyrQelStudioBase* implementation = _Studio ? _Studio->GetImplementation() : nullptr;
  if (!implementation)
    return nullptr;
  // The implementation comes with a reference; the studio that this component holds keeps it alive.
  implementation->Release();
  return dynamic_cast<VyrQelStudioOfMesh*>(implementation);
}

HRESULT VyrEQelStudioOfMeshStream::Stream(VyrIQelStreamAccess* stream, VyrQelStreamStatus& status)
{
  status = VyrQelStreamNone;
  if (!stream)
    return E_INVALIDARG;
  if (!_Studio)
    return E_UNEXPECTED;
  VyrQelStudioOfMesh* studio = GetStudioOfMesh();
  VyrIQelMeshPartPrivate* part = studio ? studio->GetMeshPart() : nullptr;
  if (!part)
    return VYR_FAIL("the studio has no mesh part");
  // StreamFaces writes the nodes of the faces only from level 2 up, so a part that is not 3D gets
  // its face counts and stamps but no face connectivity.
  const std::uint16_t level = part->IsATypeOf("3D") ? 2 : 1;
  VyrQelStMeshStream writer(studio, level);
  VYR_TRY(writer.Stream());
  std::uint32_t length = 0;
  unsigned char* bytes = nullptr;
  VYR_TRY(writer.GetStream(length, bytes));
  // GetStream hands over an array made with new[], which is freed here on return, whether
  // SetBuffer succeeds or not.
  const std::unique_ptr<unsigned char[]> owned(bytes);
  return stream->SetBuffer(length, bytes);
}

HRESULT VyrEQelStudioOfMeshStream::UnStream(VyrIQelStreamAccess* stream, VyrQelStreamStatus& status)
{
  if (Print())
    Print()->TraPrint("VyrEQelStudioOfMeshStream::UnStream\n");
  const double start = VyrQelTimer(0);
  std::uint32_t length = 0;
  const unsigned char* bytes = nullptr;
  // S_FALSE means that nothing is stored. It passes the SUCCEEDED test, hence the comparison with
  // S_OK; the caller then gets S_OK with the status already set to unusable.
  if (const HRESULT stored = ReadStoredBytes(stream, status, length, bytes); stored != S_OK)
    return FAILED(stored) ? stored : S_OK;
  VyrQelStudioOfMesh* studio = GetStudioOfMesh();
  if (!studio)
    return E_UNEXPECTED;
  VyrQelStMeshStream reader(studio, 1);
  HRESULT result = reader.SetStream(length, bytes);
  if (SUCCEEDED(result))
    result = reader.Unstream();
  if (SUCCEEDED(result))
    status = VyrQelStreamUsable;
  else if (result == E_FAIL)
  {
    // A stream that cannot be read to its end leaves nothing to replay: the studio is rebuilt, as
    // for a part saved without one, rather than the request failing on it.
    if (Print())
      Print()->TraPrint("VyrEQelStudioOfMeshStream::UnStream: the stored studio cannot be read, it is rebuilt\n");
    status = VyrQelStreamUnusable;
    result = S_OK;
  }
  if (Print())
    Print()->TraPrint("VyrEQelStudioOfMeshStream::UnStream CPU: %f ms\n", VyrQelTimer(0) - start);
  return result;
}

HRESULT VyrEQelStudioOfMeshStream::ReadStoredBytes(VyrIQelStreamAccess* stream, VyrQelStreamStatus& status,
                                                   std::uint32_t& length, const unsigned char*& bytes) const
{
  status = VyrQelStreamReading;
  if (!stream)
    return E_INVALIDARG;
  if (!_Studio)
    return E_UNEXPECTED;
  length = 0;
  bytes = nullptr;
  // A failing GetBuffer, a zero length and a null pointer are all treated alike, as a part without
  // a stored stream.
  if (SUCCEEDED(stream->GetBuffer(length, bytes)) && length != 0 && bytes)
    return S_OK;
  status = VyrQelStreamUnusable;
  return S_FALSE;
}

// Decides in two stages without replaying anything: first the stream parameter saved in the header
// is compared with the present one, then the stamps of the mesh domains. The first stage can only
// rule the stream out or let the second one run.
HRESULT VyrEQelStudioOfMeshStream::CheckStream(VyrIQelStreamAccess* stream, VyrQelStreamStatus& status)
{
  std::uint32_t length = 0;
  const unsigned char* bytes = nullptr;
  if (const HRESULT stored = ReadStoredBytes(stream, status, length, bytes); stored != S_OK)
    return FAILED(stored) ? stored : S_OK;
  VyrQelStudioOfMesh* studio = GetStudioOfMesh();
  VyrQelStMeshStream reader(studio, 1);
  if (FAILED(reader.SetStream(length, bytes)))
    return VYR_FAIL("the stored bytes are not a mesh stream");
  std::uint32_t version = 0;
  std::uint32_t value = 0;
  VyrUnicodeString text;
  std::int32_t index = 0;
  // A header that cannot be read is a stream that cannot be replayed.
  if (FAILED(reader.GetHeader(version, value, text, index)))
  {
    status = VyrQelStreamUnusable;
    return S_OK;
  }

  // When the object gives no parameter access, this stage is skipped and the domain stamps alone
  // decide.
  if (const VyrIQelStreamParameterAccess_var parameters(static_cast<VyrBaseUnknown*>(this)); parameters)
  {
    const auto sameText = [&](int at) {
      VyrUnicodeString current;
      parameters->GetName(at, current);
      return VyrQelRulesSetServicesPrivate::IsEqual(nullptr, nullptr, current, text) != 0;
    };
    // From version 5 the value and the name are looked up at the index saved in the stream. With
    // index 2 and value 9 saved, the value at 2 must still be 9 and its name must equal the saved
    // text.
    if (version >= 5)
    {
      std::uint32_t atIndex = 0;
      parameters->GetValue(index, atIndex);
      status = atIndex != value ? VyrQelStreamUnusable : sameText(index) ? VyrQelStreamUsable : VyrQelStreamUnusable;
    }
    else
    {
      int currentIndex = 0;
      std::uint32_t atIndex = 0;
      parameters->GetCurrentIndex(currentIndex);
      parameters->GetValue(currentIndex, atIndex);
      // Older streams are compared with the parameter at the current index. At index 0 the value
      // is enough; above 0 the current value must agree with the one at that index, and the name
      // with the saved text.
      if (currentIndex == 0)
        status = atIndex == value ? VyrQelStreamUsable : VyrQelStreamUnusable;
      else if (currentIndex > 0)
      {
        std::uint32_t currentValue = 0;
        parameters->GetCurrentValue(currentValue);
        if (currentValue != atIndex)
          status = VyrQelStreamUnusable;
        else
          status = sameText(currentIndex) ? VyrQelStreamUsable : VyrQelStreamUnusable;
      }
    }
    if (status != VyrQelStreamUsable)
      return S_OK;
  }

  VyrIQelMesh* mesh = studio ? studio->GetMesh() : nullptr;
  VyrIQelMesh* partMesh = nullptr;
  if (!mesh && _MeshPart)
  {
    void* found = nullptr;
    if (SUCCEEDED(_MeshPart->QueryInterface(IID_VyrIQelMeshPart, &found)) && found)
    {
      partMesh = static_cast<VyrIQelMeshPart*>(found)->GetMesh();
      static_cast<VyrIQelMeshPart*>(found)->Release();
    }
    mesh = partMesh;
  }
  if (!mesh)
    return VYR_FAIL("no mesh is found to check the stream against");

  std::uint32_t count = 0;
  std::uint32_t* tags = nullptr;
  std::uint32_t* stamps = nullptr;
  const HRESULT read = reader.GetStreamedTags(version, count, tags, stamps);
  // Both arrays are owned before the result is tested, so they are freed on the failure path too.
  const std::unique_ptr<std::uint32_t[]> ownedTags(tags);
  const std::unique_ptr<std::uint32_t[]> ownedStamps(stamps);
  // Domain tags that cannot be read leave nothing to compare the mesh with: no replay.
  if (FAILED(read))
  {
    status = VyrQelStreamUnusable;
    return S_OK;
  }
  std::uint32_t modified = 0;
  for (std::uint32_t i = 0; i < count && stamps; ++i)
  {
    VyrQelMeshDomain* domain = mesh->FindDomain(static_cast<int>(tags[i]));
    if (!domain)
      continue;
    const unsigned current = domain->GetStamp();
    domain->Release();
    // A stamp of 0 on either side is not compared, and a domain no longer found was skipped above.
    // Saved stamps 4, 0, 6 against current 5, 3, 6 give one modified domain.
    if (current != 0 && stamps[i] != 0 && current != stamps[i])
      ++modified;
  }
  if (modified > 0)
  {
    if (Print())
      Print()->TraPrint("VyrEQelStudioOfMeshStream::CheckStream: %u mesh domains modified\n", modified);
    status = VyrQelStreamDomainsChanged;
  }
  else
    status = VyrQelStreamUsable;
  return S_OK;
}
