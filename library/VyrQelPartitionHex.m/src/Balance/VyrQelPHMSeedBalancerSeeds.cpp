// The seed balancer's steps that raise small loops and write the balanced counts back: relaxing,
// the halved all-hex restore, the final seeds and the midpoint face offsets.
#include "VyrQelPHMSeedBalancer.h"

#include "VyrQelPHMSeedBalancerTools.h"
#include "VyrTyped.h"

using namespace VyrQelPHMSeedBalancerTools;

// Runs RelaxSmallLoops on the domains at both ends of each sweep. A failure in one domain ends the
// pass, and counts raised before it stay raised.
HRESULT VyrQelPHMSeedBalancer::RelaxSweepEndLoops()
{
  for (VyrQelPHMIntproSweepVol* sweep : CollectSweeps())
  {
    for (VyrQelTopDomain* domain : FaceDomains(sweep->GetTechnique()->GetSourceSideFaces()))
      VYR_TRY(RelaxSmallLoops(domain));
    for (VyrQelTopDomain* domain : FaceDomains(sweep->GetTechnique()->GetTargetSideFaces()))
      VYR_TRY(RelaxSmallLoops(domain));
  }
  return S_OK;
}

// Raises bound values so that small loops do not collapse; it never lowers one. A lone edge gets
// at least 3 elements, a pair at least 3 in total when each starts at 1 or more, and in longer
// loops only strongly curved edges with a single element go to 2. Fixed counts may be raised too,
// and `relaxed` remembers that for the debug warning.
HRESULT VyrQelPHMSeedBalancer::RelaxSmallLoops(VyrQelTopDomain* domain)
{
  if (!domain || domain->GetNumberOfContour() < 1)
    return E_UNEXPECTED;
  HRESULT result = S_OK;
  bool relaxed = false;
  // An edge without a one-dimensional partition yields 0.0, which the two-edge case below turns
  // into E_UNEXPECTED.
  auto edgePartitionInitial = [](VyrQelTopEdge* edge) -> double
  {
    VyrQelExtIStPartition1D* line = AsEdge(edge->GetStudioPartition());
    return line ? line->GetEdgeSeedsInitialNumElemsFloat() : 0.0;
  };
  for (int c = 0; c < domain->GetNumberOfContour(); ++c)
  {
    VyrQelTopDomainContour* contour = domain->GetDomainContour(c);
    if (!contour)
      return E_UNEXPECTED;
    if (!contour->IsActive())
      continue;
    const std::vector<VyrQelTopEdge*> edges = ContourEdges(contour);
    const int n = static_cast<int>(edges.size());
    if (n < 1)
      return E_UNEXPECTED;
    VyrQelIntproVariable* r1 = _Variables.GetVariableOfEdge(edges[0]);
    if (!r1)
      return E_UNEXPECTED;
    const int c1 = r1->GetBoundValue();
    const bool free1 = r1->GetBoundKind() == Kind::Free;
    if (n == 1)
    {
      // A lone edge closes on itself, and 1 or 2 straight elements cannot enclose an area.
      if (c1 < 3)
      {
        r1->SetBoundValue(3);
        relaxed = relaxed || !free1;
      }
      continue;
    }
    if (n == 2)
    {
      if (c1 >= 3)
        continue;
      VyrQelIntproVariable* r2 = _Variables.GetVariableOfEdge(edges[1]);
      if (!r2)
        return E_UNEXPECTED;
      const int c2 = r2->GetBoundValue();
      const bool free2 = r2->GetBoundKind() == Kind::Free;
      // Pairs such as 1 and 3, or 2 and 2, already put four elements around the loop, so they need
      // no change.
      if (c2 >= 3 || (c1 == 2 && c2 == 2))
        continue;
      const double f1 = edgePartitionInitial(edges[0]);
      const double f2 = edgePartitionInitial(edges[1]);
      if (f1 <= 0.0 || f2 <= 0.0)
        return E_UNEXPECTED;
      const double ratio = f1 > f2 ? f1 / f2 : f2 / f1;
      // Unevenness is judged by the initial element counts, not by measured lengths. With 9.0 and
      // 5.0 the ratio is 1.8, so counts of 1 and 1 become 2 and 1, three elements in all. If the
      // longer edge already has 2, nothing changes.
      if (ratio >= kRelaxRatio)
      {
        VyrQelIntproVariable* longer = f1 > f2 ? r1 : r2;
        if (longer->GetBoundValue() == 1)
        {
          longer->SetBoundValue(2);
          relaxed = relaxed || longer->GetBoundKind() != Kind::Free;
        }
      }
      else if (c1 == 1 && c2 == 1)
      {
        // For similar edges at 1 and 1, a free edge is raised in preference to a fixed one, since
        // 2 + 1 is enough. Only when both are fixed is a fixed count overridden, and that sets the
        // warning.
        if (free1 && free2)
        {
          r1->SetBoundValue(2);
          r2->SetBoundValue(2);
        }
        else if (free1 || free2)
          (free1 ? r1 : r2)->SetBoundValue(2);
        else
        {
          r1->SetBoundValue(2);
          r2->SetBoundValue(2);
          relaxed = true;
        }
      }
      else if (c1 == 1 && c2 == 2)
      {
        // 1 and 2 already make three elements, so a fixed edge keeps its 1 and only a free one is
        // evened out to 2.
        if (free1)
          r1->SetBoundValue(2);
      }
      else if (c1 == 2 && c2 == 1)
      {
        if (free2)
          r2->SetBoundValue(2);
      }
      continue;
    }
    for (VyrQelTopEdge* edge : edges)
    {
      VyrQelIntproVariable* variable = _Variables.GetVariableOfEdge(edge);
      if (!variable)
        return E_UNEXPECTED;
      if (variable->GetBoundValue() >= 2)
        continue;
      bool curved = false;
      VyrQelListOfTopologicalObject parents;
      const HRESULT parentsResult = edge->GetParentEdges(parents);
      // With exactly one parent edge the turning is taken from the geometry, and the limit is
      // about 150 degrees. With no parent, several parents or a failed query, the chord test
      // decides instead.
      if (SUCCEEDED(parentsResult) && parents.Size() == 1)
        curved = edge->GetTurningAngleUseGeom(kCurvedTurnStep) > kCurvedTurning;
      else
      {
        double middle[3] = {0.0, 0.0, 0.0};
        result = edge->LocatePointUseGeometry(0.5, middle);
        if (FAILED(result))
          continue;
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        edge->GetCurrentVertices(start, end);
        if (!start || !end)
          return E_UNEXPECTED;
        double chords[2][3];
        const VyrQelTopVertex* ends[2] = {start, end};
        for (int k = 0; k < 2; ++k)
        {
          double xyz[3];
          ends[k]->GetCoorFromGeom(xyz);
          double norm = 0.0;
          for (int d = 0; d < 3; ++d)
          {
            chords[k][d] = xyz[d] - middle[d];
            norm += chords[k][d] * chords[k][d];
          }
          norm = std::sqrt(norm);
          // The chord is about to be divided by its length, so a near-zero length ends the call
          // rather than producing a meaningless direction.
          if (norm < kShortChord)
            return VYR_FAIL("a chord from the edge's middle to a vertex is too short");
          for (int d = 0; d < 3; ++d)
            chords[k][d] /= norm;
        }
        const double dot = chords[0][0] * chords[1][0] + chords[0][1] * chords[1][1] + chords[0][2] * chords[1][2];
        // Both chords start at the middle, so a straight edge gives -1. A half circle has 90
        // degrees between them, dot 0, and counts as curved; a quarter circle has 135 degrees,
        // about -0.71, and does not. An edge that starts and ends at one vertex gives 1. For a
        // circular arc this limit agrees with the 150-degree turning test.
        curved = dot > kCurvedChordDot;
      }
      if (curved)
      {
        variable->SetBoundValue(2);
        relaxed = relaxed || variable->GetBoundKind() != Kind::Free;
      }
    }
  }
  if (relaxed && _Debug)
    VyrQelTraceServices::_Print->TraPrint(
        "Seeding Warning: User seeds have been relaxed for one or more small loops or short edges.\n");
  return result;
}

// Gives the lateral of a prism-like volume at least 2 elements, because SetMidpointOffsets splits
// that count between the two caps and rejects a sum below 2.
HRESULT VyrQelPHMSeedBalancer::RaiseMidpointLaterals()
{
  for (const auto& volume : _MidpointVolumes)
  {
    if (!volume->IsPrismLike())
      continue;
    VyrQelMsbStructuredVol* technique = volume->GetTechnique();
    VyrQelTopWire* first = nullptr;
    bool compound = false;
    for (int e = 0; e < technique->GetNumberOfEdgeWires(); ++e)
    {
      if (!volume->IsLateral(e))
        continue;
      VyrQelTopWire* wire = technique->GetEdgeWire(e);
      if (!wire)
        return E_UNEXPECTED;
      if (!first)
        first = wire;
      // Several edges in a wire already sum to 2 or more if each has at least 1, so one such wire
      // leaves the whole volume as it is.
      if (wire->GetNbEdge() > 1)
        compound = true;
    }
    if (compound || !first)
      continue;
    VyrQelIntproVariable* host = _Variables.GetVariableOfEdge(first->GetEdge(0, nullptr));
    if (!host)
      return E_UNEXPECTED;
    // Halved counts are left alone because RestoreAllHexSeeds scales them up: a 1 that is doubled
    // there becomes 2.
    if (host->GetBoundValue() < 2 && !IsHalved())
      host->SetBoundValue(2);
  }
  return S_OK;
}

// Brings half-scale counts back to full scale. Only hosts are changed, as the other variables take
// their count from their host. The stored initial estimates are doubled too, so a second call
// would double them again.
HRESULT VyrQelPHMSeedBalancer::RestoreAllHexSeeds()
{
  HRESULT result = S_OK;
  const int edges = _Variables.GetNumberOfEdgeVariables();
  const int laterals = _Variables.GetNumberOfLateralVariables();
  // Doubles `initial` by reference for the caller to store. A conflict is recorded in the captured
  // `result` while the lambda still returns S_OK, so VYR_TRY does not stop the loop: the remaining
  // variables are scaled and E_FAIL comes back at the end.
  auto restore = [&](int index, double& initial, bool everyFixed) -> HRESULT
  {
    VyrQelIntproVariable* variable = _Variables.GetVariable(index);
    const double doubled = 2.0 * initial;
    initial = doubled;
    const int existing = static_cast<int>(doubled);
    if (variable->GetBoundKind() == Kind::Free)
    {
      // Without a parity limit the count is worked out anew from the full length, so it may come
      // out odd. An even-only count has to be twice its half.
      if (variable->GetParity() == Parity::Any)
        variable->SetBoundValue(CountOf(_Size * doubled, _Size));
      else if (variable->GetParity() == Parity::Even)
        variable->SetBoundValue(2 * variable->GetBoundValue());
      return S_OK;
    }
    // Odd counts are allowed here, so the existing mesh is matched directly: an initial 3.5 gives
    // 7.
    if (variable->GetParity() == Parity::Any)
    {
      variable->SetBoundValue(existing);
      return S_OK;
    }
    variable->SetBoundValue(2 * variable->GetBoundValue());
    // An even-only 4 becomes 8 and conflicts with an existing 7. Laterals pass `everyFixed` as
    // true, so all their bounds that are not free must match; among edges only FullyFixed ones
    // must.
    if ((everyFixed || variable->GetBoundKind() == Kind::FullyFixed) && variable->GetBoundValue() != existing)
    {
      if (_Debug)
        VyrQelTraceServices::_Print->TraPrint(
            "Seeding Failure: Unable to balance for AllHex due to conflicting existing meshes.\n");
      result = E_FAIL;
    }
    return S_OK;
  };
  for (int index = 1; index <= edges + laterals; ++index)
  {
    VyrQelIntproVariable* variable = _Variables.GetVariable(index);
    if (!variable || !variable->IsHost())
      continue;
    if (index <= edges)
    {
      auto* record = dynamic_cast<VyrQelIntproEdgeVariable*>(variable);
      VyrQelExtIStPartition1D* line = AsEdge(record ? record->GetPartition() : nullptr);
      if (!line)
        return E_UNEXPECTED;
      double initial = line->GetEdgeSeedsInitialNumElemsFloat();
      VYR_TRY(restore(index, initial, false));
      // SetFinalSeeds measures the final count against this estimate, so both have to be on the
      // same scale.
      line->SetEdgeSeedsInitialNumElemsFloat(initial);
    }
    else
    {
      auto* record = dynamic_cast<VyrQelIntproLateralVariable*>(variable);
      VyrQelExtIStPartition2D* face = AsFace(record ? record->GetPartition() : nullptr);
      if (!face)
        return E_UNEXPECTED;
      double initial = face->GetFaceSeedsInitialNumLayersFloat();
      VYR_TRY(restore(index, initial, true));
      face->SetFaceSeedsInitialNumLayersFloat(initial);
    }
  }
  // The variables after the laterals are face offsets, with no partition estimate to update here,
  // so only the bound value is doubled.
  for (int index = edges + laterals + 1; index <= _Variables.GetNumberOfVariables(); ++index)
  {
    VyrQelIntproVariable* variable = _Variables.GetVariable(index);
    if (variable && variable->IsHost())
      variable->SetBoundValue(2 * variable->GetBoundValue());
  }
  return result;
}

// Writes the host's balanced count to the partition of each edge and lateral variable, hosts and
// followers alike. An error stops the pass with the earlier partitions already written.
HRESULT VyrQelPHMSeedBalancer::SetFinalSeeds()
{
  const int edges = _Variables.GetNumberOfEdgeVariables();
  const int laterals = _Variables.GetNumberOfLateralVariables();
  for (int index = 1; index <= edges + laterals; ++index)
  {
    VyrQelIntproVariable* host = _Variables.GetHost(index);
    if (!host || host->GetBoundValue() < 1)
      return E_UNEXPECTED;
    int value = host->GetBoundValue();
    VyrQelIntproVariable* own = _Variables.GetVariable(index);
    double initial = 0.0;
    VyrQelExtIStPartition1D* line = nullptr;
    VyrQelExtIStPartition2D* face = nullptr;
    if (index <= edges)
    {
      auto* record = dynamic_cast<VyrQelIntproEdgeVariable*>(own);
      line = AsEdge(record ? record->GetPartition() : nullptr);
      if (!line)
        return E_UNEXPECTED;
      initial = line->GetEdgeSeedsInitialNumElemsFloat();
    }
    else
    {
      auto* record = dynamic_cast<VyrQelIntproLateralVariable*>(own);
      face = AsFace(record ? record->GetPartition() : nullptr);
      if (!face)
        return E_UNEXPECTED;
      initial = face->GetFaceSeedsInitialNumLayersFloat();
    }
    int estimate = static_cast<int>(std::lround(initial));
    // An initial 0.3 rounds to 0; taking it as 1 keeps the limit below at 30 instead of zero.
    if (estimate < 1)
      estimate = 1;
    // With an initial 2.4 the estimate is 2 and the limit 60, so 60 stays and 61 falls back to 2.
    // Only this partition's value is cut; the host keeps its bound value and the method still
    // succeeds.
    if (value > kMaxFinalRatio * estimate)
    {
      value = estimate;
      if (_Debug)
        VyrQelTraceServices::_Print->TraPrint("Seeding Error: Too many final elems.\n");
    }
    if (line)
      line->SetEdgeSeedsFinalNumElems(value);
    else
      face->SetFaceSeedsFinalNumLayers(value);
  }
  return S_OK;
}

// Turns balanced counts into side seeds. The caps are set before the general loop, so a cap with a
// positive seed variable ends with its host's value instead of the split.
HRESULT VyrQelPHMSeedBalancer::SetMidpointOffsets()
{
  for (const auto& volume : _MidpointVolumes)
  {
    VyrQelMsbStructuredVol* technique = volume->GetTechnique();
    if (volume->IsPrismLike())
    {
      VyrQelTopWire* lateral = nullptr;
      for (int e = 0; e < technique->GetNumberOfEdgeWires() && !lateral; ++e)
        if (volume->IsLateral(e))
          lateral = technique->GetEdgeWire(e);
      if (!lateral)
        return E_UNEXPECTED;
      int sum = 0;
      for (int e = 0; e < lateral->GetNbEdge(); ++e)
      {
        VyrQelIntproVariable* host = _Variables.GetVariableOfEdge(lateral->GetEdge(e, nullptr));
        if (!host)
          return E_UNEXPECTED;
        sum += host->GetBoundValue();
      }
      if (sum < 2)
        return E_UNEXPECTED;
      VyrQelMsbStructuredSide* cap1 = technique->GetSide(volume->GetCap1());
      VyrQelMsbStructuredSide* cap2 = technique->GetSide(volume->GetCap2());
      if (!cap1 || !cap2)
        return E_UNEXPECTED;
      // The odd element goes to the second cap: a sum of 7 gives 3 and 4. Passing the current seed
      // variable back keeps the side tied to it.
      cap1->SetSeed(sum / 2, cap1->GetSeedVariable());
      cap2->SetSeed(sum - sum / 2, cap2->GetSeedVariable());
    }
    for (int s = 0; s < technique->GetNumberOfSides(); ++s)
    {
      VyrQelMsbStructuredSide* side = technique->GetSide(s);
      if (!side || side->GetSeedVariable() <= 0)
        continue;
      VyrQelIntproVariable* host = _Variables.GetHost(side->GetSeedVariable());
      if (!host || host->GetBoundValue() < 1)
        return E_UNEXPECTED;
      side->SetSeed(host->GetBoundValue(), side->GetSeedVariable());
    }
  }
  return S_OK;
}

// Volumes and laterals are printed with numbers from 0 but stored from 1, hence the `+ 1` in the
// lookups. A volume that is neither structured nor a sweep gets only its heading.
HRESULT VyrQelPHMSeedBalancer::PrintVolumeStatistics()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  for (int i = 0; i < _Volumes.Size(); ++i)
  {
    VyrQelMsbMeshableVol* technique = TechniqueAt(_Volumes, i);
    if (!technique)
      continue;
    print->TraPrint("\nStatistics for volume %d\n", i);
    if (technique->IsStructured())
    {
      auto* structured = static_cast<VyrQelMsbStructuredVol*>(technique);
      print->TraPrint("Num logical sides = %d\n", structured->GetNumberOfSides());
      print->TraPrint("Num logical edges = %d\n", structured->GetNumberOfEdgeWires());
      print->TraPrint("Num logical vertices = %d\n", structured->GetNumberOfCornerVertices());
      for (int s = 0; s < structured->GetNumberOfSides(); ++s)
      {
        VyrQelMsbStructuredSide* side = structured->GetSide(s);
        if (!side)
          return E_UNEXPECTED;
        print->TraPrint("Volume %d, side %d, num top domains = %d\n", i, s, side->GetNumberOfDomains());
        if (!technique->IsMapped())
          continue;
        // A domain that is not mapped is only reported, and printing goes on; a null side or
        // lateral ends the method.
        for (VyrQelMsbStructuredDomain* item : VyrTyped<VyrQelMsbStructuredDomain>(side->GetDomains()))
          if (!item || !item->IsMapped())
            print->TraPrint("\nUNEXPECTED: A top domain of 3D Mapped volume is not 4-sided.\n");
      }
    }
    else if (technique->IsSweep())
    {
      auto* sweep = static_cast<VyrQelMsbSweepVol*>(technique);
      const std::vector<VyrQelTopDomain*> sources = FaceDomains(sweep->GetSourceSideFaces());
      print->TraPrint("Num top domains on the source side = %d\n", static_cast<int>(sources.size()));
      for (int d = 0; d < static_cast<int>(sources.size()); ++d)
        print->TraPrint("Num top faces for top domain %d of the source side = %d\n", d,
                        sources[d]->GetFaces().Size());
      print->TraPrint("Num guides = %d\n", sweep->GetGuides().Size());
      const VyrQelArrayOfPtr& laterals = sweep->GetLateralDomains();
      print->TraPrint("Num lateral sides = %d\n", laterals.Size());
      int total = 0;
      for (int l = 0; l < laterals.Size(); ++l)
      {
        auto* lateral = static_cast<VyrQelMsbMappedDomain*>(laterals[l + 1]);
        if (!lateral)
        {
          print->TraPrint("\n\nUNEXPECTED: Num top domains for lateral side %d = %d\n", l, 0);
          return E_UNEXPECTED;
        }
        const int faces = lateral->GetFaces().Size();
        print->TraPrint("Num top faces for lateral side %d = %d\n", l, faces);
        total += faces;
      }
      print->TraPrint("Total lateral side top faces for this volume = %d\n", total);
    }
  }
  return S_OK;
}
