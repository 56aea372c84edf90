// What the flange, flange-hole and 3D-hole rules share to speak: their trace lines, the rule-trace
// switch of the studio's debugger, their registered errors, values shown with their magnitude and
// the texts of catalog "VyrIQelRule" with their defaults.
#pragma once

#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrMsgCatalog.h"
#include "VyrQelDebugOptions.h"
#include "VyrQelDebugger.h"
#include "VyrQelError.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelUnitsServices.h"
#include "VyrTrace.h"
#include "VyrUnicodeString.h"

#include <initializer_list>
#include <vector>

namespace VyrQelStFeatureRuleTexts
{
constexpr int kDefinitionError = 2;
constexpr int kWarning = 3;

template <class... Args>
void Print(VyrTrace* channel, const char* format, Args... args)
{
  if (channel)
    channel->TraPrint(format, args...);
}

// The debugger's rule-trace switch, the third of its record (the one that also turns on the front
// mesher's debugging); off without a debugger.
inline int TraceSwitch(VyrIQelStudio* studio)
{
  VyrQelDebugger* debugger = studio ? studio->GetDebugger() : nullptr;
  VyrQelDebugOptions options;
  return debugger && SUCCEEDED(debugger->GetState(options)) ? options.FrontMesherDebug : 0;
}

// Whether the specs manager's default spec meshes with triangles.
inline bool DefaultSpecMakesTriangles(VyrQelStSpecsManager* manager)
{
  VyrIQelStSpec* defaultSpec = manager ? manager->GetDefaultSpec() : nullptr;
  VyrBaseUnknown* impl = defaultSpec ? defaultSpec->GetImpl() : nullptr;
  return impl &&
         (impl->IsAKindOf("VyrQelStudioFrontTriaSpecObj") || impl->IsAKindOf("VyrQelStBestMeshSpecTriaObj"));
}

// An error of catalog "VyrQelRulesError", registered; the caller holds one reference.
inline VyrQelError* MakeError(const char* key, int type, std::initializer_list<VyrUnicodeString> parameters)
{
  auto* error = new VyrQelError(key, "VyrQelRulesError");
  const std::vector<VyrUnicodeString> texts(parameters);
  error->SetNLSDiagnosticParams(static_cast<int>(texts.size()), texts.data());
  error->SetInformationOnErrorType(type);
  error->Register(nullptr);
  return error;
}

inline VyrUnicodeString Value(const char* magnitude, double value, VyrBaseUnknown* units)
{
  VyrUnicodeString text;
  if (FAILED(VyrQelUnitsServices::ShowValueWithMagnitude(magnitude, value, 1, text, units, -1)))
    text.BuildFromNum(value);
  return text;
}

inline VyrUnicodeString Message(const char* key, const char* text)
{
  return VyrMsgCatalog::BuildMessage("VyrIQelRule", key, {}, VyrUnicodeString(text));
}

// A bound written as a length, or "-" when it is not in force.
inline VyrUnicodeString Bound(bool present, double value, VyrBaseUnknown* units)
{
  return present ? Value("Length", value, units) : VyrUnicodeString("-");
}
}  // namespace VyrQelStFeatureRuleTexts
