// Services on the mesh specifications of a studio for callers outside it: create, find, check,
// modify, remove and re-apply specifications, and compute the node distributions and element sizes
// that specifications start from. Every operation works through the studio's specs manager and
// partitions; a null studio gives E_INVALIDARG before anything is touched, a missing specs manager
// E_FAIL where it is needed. A specification is passed as an object that must be a studio
// specification, or the operation answers E_INVALIDARG. Out-lists are appended to.
#pragma once

#include "VyrListValVyrBaseUnknown_var.h"
#include "VyrRawColldouble.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"
#include "VyrUnicodeString.h"

class VyrBaseUnknown;
class VyrIQelStPartition;
class VyrIQelStudio;

class VyrQelStudioSpecServices
{
public:
  // The specs already in force on the specification's partitions: on those where the specification conflicts with
  // them into `conflicting`, the others into `others`; the frozen partitions that a conflict
  // touches (a face itself, else its frozen sons) into `frozenTags`. S_FALSE for a registered spec.
  static HRESULT CheckSpecification(VyrIQelStudio* studio, VyrBaseUnknown* specification,
                                    VyrListValVyrBaseUnknown_var& conflicting, VyrListValVyrBaseUnknown_var& others,
                                    VyrRawCollint& frozenTags);
  // Shares out max(wanted, tags) elements over the partitions of the tags, one more each time to
  // the one with the longest segments (the first among equals); partitions of no length keep one.
  // E_FAIL, counts empty, when a tag has no partition.
  static HRESULT ComputeDistribution(VyrIQelStudio* studio, VyrRawCollint& tags, int wanted, VyrRawCollint& counts);
  // The coordinates of the nodes of the partition's mesh, or of the mesh its own spec or the
  // default spec would make (meshed for the purpose, then emptied again).
  static HRESULT ComputeNodesDistribution(VyrIQelStudio* studio, unsigned int tag, VyrRawColldouble& coordinates);
  // The mean mesh-edge length of the complete partitions of the tags; the studio's mesh size when
  // there is none.
  static HRESULT ComputeSize(VyrIQelStudio* studio, VyrRawCollint& tags, double& size);
  // A new local specification of the type on the studio's mesh part, put on standby; S_FALSE with
  // the partition's active local specification when that one is of the type already.
  static HRESULT CreateSpecification(VyrIQelStudio* studio, const VyrUnicodeString& type,
                                     VyrBaseUnknown*& specification, VyrIQelStPartition* partition);
  // The specs manager's specs of the type (all for an empty type) that are local specifications.
  static HRESULT GetSpecifications(VyrIQelStudio* studio, const VyrUnicodeString& type,
                                   VyrListValVyrBaseUnknown_var& specifications);
  // Takes a registered spec back to standby (its mesh exported and removed) and reloads it.
  static HRESULT ModifySpecification(VyrIQelStudio* studio, VyrBaseUnknown* specification, unsigned char flag);
  static HRESULT RemoveSpecification(VyrIQelStudio* studio, VyrBaseUnknown* specification);
  // Registers the standby specs and executes the listed ones (after the unmeshed fathers' own
  // specs), then optimises, runs the rules after the mesh update, remeshes when asked and exports.
  // S_FALSE for an empty list.
  static HRESULT UpdateSpecifications(VyrIQelStudio* studio, VyrListValVyrBaseUnknown_var& specifications,
                                      unsigned char remesh);
};
