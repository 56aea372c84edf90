// The base of the rules that change the mesh of a studio: it takes the studio and its mesh part
// from the context of `Execute`, creates mesh specifications by late type (transient spec objects
// of the studio, or persistent local specifications of the mesh part), writes their attributes and
// partitions, and registers them with the studio's specs manager when they do not conflict with
// the specs already in force. Every studio rule belongs to the "Mesh" component.
//
// A derived rule calls `SetContext` at the start of its `Execute` and `ResetContext` before it
// returns; outside that pair the studio and the mesh part are null.
#pragma once

#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshPart_var.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIRule.h"

class VyrIQelStSpec;
class VyrQelStListOfPartitions;

class VyrEQelStRule : public VyrQelExtIRule
{
  VYR_DECLARE_CLASS(VyrEQelStRule)

public:
  VyrEQelStRule();
  ~VyrEQelStRule() override;

  HRESULT GetComponent(VyrUnicodeString& name) const override;  // "Mesh"

  // One spec of the late type: mode 0 a transient spec of the studio's specs manager (late type
  // with "Obj" appended, volatile for a volatile rule), another mode a persistent local
  // specification in the mesh part's "Mesh" component. The caller releases the specification.
  virtual HRESULT CreateSpec(const char* lateType, int mode, VyrIQelStSpec*& spec);
  // E_INVALIDARG for a null context, E_FAIL when it is not a studio or the studio carries nothing.
  virtual HRESULT SetContext(VyrBaseUnknown* context);
  virtual HRESULT ResetContext();
  virtual HRESULT SetPartitions(VyrIQelStSpec* spec, VyrQelStListOfPartitions& partitions);
  virtual HRESULT SetAttribute(VyrIQelStSpec* spec, const char* name, int count, const VyrUnicodeString* values);
  virtual HRESULT SetAttribute(VyrIQelStSpec* spec, const char* name, int count, const int* values);
  virtual HRESULT SetAttribute(VyrIQelStSpec* spec, const char* name, int count, const double* values);
  // "ConnectorList" stands for the specification's partitions; another name is a partition-list attribute.
  virtual HRESULT SetAttribute(VyrIQelStSpec* spec, const char* name, VyrQelStListOfPartitions& partitions);
  // `registered` is 1 only when the specification was added to the specs manager.
  virtual HRESULT RegisterSpec(VyrIQelStSpec* spec, int& registered);

protected:
  // The start of an execution after the mesh update, `skipped` or not: S_OK with the context taken,
  // else what the execution returns at once (E_UNEXPECTED without a context, S_FALSE at another
  // phase or when skipped, E_FAIL with the context reset when it carries no studio).
  HRESULT StartAfterMeshUpdate(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase, bool skipped = false);
  VyrIQelStudio* GetStudio() const { return _Studio; }
  VyrIQelMeshPart* GetMeshPart() const { return _MeshPart; }
  // The late type of the rule's host object holds "_Volatile".
  bool IsVolatileRule() const;
  // A volatile rule makes volatile specs, unless "VyrQelMeshingRulesDebug" is set.
  bool MakesVolatileSpecs() const;

private:
  template <class T>
  HRESULT WriteValues(VyrIQelStSpec* spec, const char* name, int count, const T* values);

  VyrIQelStudio_var _Studio;
  VyrIQelMeshPart_var _MeshPart;
  VyrIQelLocalSpecification_var _LocalSpecification;
};
