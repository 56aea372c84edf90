// The interface through which a meshing topology creates its tessellated support and sets the
// tessellation parameters its mesher asks for; one extension per kind of topology.
//
// Call CreateSupport once with the support definition of the mesh part, SetTessellationParameters
// while GetSagVersion is -1 (version 0 meaning the class's current version), then read GetSagVersion
// and GetSagStamp to store with the mesh part; RemoveSupport when the request ends.
#pragma once

#include <cstdint>

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

class VyrQelSupportDefinition;
class VyrQelTessSupport;

extern const IID IID_VyrIQelTessSupport;

class VyrIQelTessSupport : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelTessSupport)

public:
  // E_FAIL when a support exists already or the definition is null.
  virtual HRESULT CreateSupport(VyrQelSupportDefinition* definition) = 0;
  virtual HRESULT SetTessellationParameters(VyrBaseUnknown* mesher, int version, double angle) = 0;
  // Lets the next SetTessellationParameters run again.
  virtual void ResetSagVersion() = 0;
  virtual void RemoveSupport() = 0;
  // The version the parameters were set with, -1 when none.
  virtual int GetSagVersion() = 0;
  // A stamp of the parameters a version reads, to compare with a stored one.
  virtual std::uint32_t GetSagStamp(VyrBaseUnknown* mesher, int version) = 0;
  virtual VyrQelTessSupport* GetSupport() = 0;
};

using VyrIQelTessSupport_var = VyrHandle<VyrIQelTessSupport>;
