/*
 * Prints the balancer's variables to the trace: totals first, then an entry for each variable,
 * then sharing figures and the equation system's own statistics. Variables are told apart by index
 * alone, which starts at 1 and runs through edges, laterals, 3D face offsets and 2D offsets, so
 * the label helper depends on that order. The entry of a variable that is not a host stops after
 * its host number, because the sharing figures are gathered from hosts only.
 */
#include "VyrQelPHMSeedBalancer.h"

#include "VyrQelIntproEquationSystem.h"
#include "VyrQelIntproVariable.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>

namespace
{
using BoundKind = VyrQelIntproVariable::BoundKind;
using Parity = VyrQelIntproVariable::Parity;

// The initial value's label by the variable's range.
const char* InitialValueFormat(const VyrQelIntproVariableSet& variables, int index)
{
  // Each limit includes the ranges before it. With 10 edges, 4 laterals and 3 face offsets the
  // limits are 10, 14 and 17, so index 12 is a lateral and index 18 a 2D offset.
  const int edges = variables.GetNumberOfEdgeVariables();
  const int laterals = edges + variables.GetNumberOfLateralVariables();
  const int offsets3D = laterals + variables.GetNumberOfFaceOffset3DVariables();
  if (index <= edges)
    return "Initial number of edge elems = %5.2f  ; ";
  if (index <= laterals)
    return "Initial number of sweep layers for 2-sided lateral = %5.2f  ; ";
  if (index <= offsets3D)
    return "Initial midpt 3D face offset = %5.2f  ; ";
  return "Initial generalized midpt 2D edge offset = %5.2f  ; ";
}
}  // namespace

HRESULT VyrQelPHMSeedBalancer::PrintVariableStatistics()
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  const VyrQelIntproVariableSet& variables = _Variables;
  const int count = variables.GetNumberOfVariables();

  print.TraPrint("\n\nIntpro Variable Statistics:\n");
  print.TraPrint("Num hex meshable volumes = %d\n", variables.GetVolumes().Size());
  print.TraPrint("Num sweep volumes = %d\n", variables.GetNumberOfSweeps());
  print.TraPrint("Num mapped volumes = %d\n", variables.GetNumberOfMapped());
  print.TraPrint("Num midpoint volumes = %d\n", variables.GetNumberOfMidpoints());
  print.TraPrint("Num edges = %d\n", variables.GetNumberOfEdgeVariables());
  print.TraPrint("Num 2-sided laterals = %d\n", variables.GetNumberOfLateralVariables());
  print.TraPrint("Num face offsets 3D = %d\n", variables.GetNumberOfFaceOffset3DVariables());
  print.TraPrint("Num face offsets 2D = %d\n", variables.GetNumberOfFaceOffset2DVariables());
  print.TraPrint("Total num initial variables = %d\n\n", count);

  int hosts = 0;
  int mostParasites = 0;
  int parasites = 0;
  for (int index = 1; index <= count; index++)
  {
    const VyrQelIntproVariable* variable = variables.GetVariable(index);
    if (!variable)
      return E_UNEXPECTED;
    print.TraPrint("VARIABLE %d :\n", index);
    // The format string comes from the helper, so each label there must take exactly one
    // floating-point value.
    print.TraPrint(InitialValueFormat(variables, index), variables.GetInitialValue(index));
    if (variable->GetBoundKind() == BoundKind::HighlyFixed)
      print.TraPrint("Highly Fixed bound; ");
    else if (variable->GetBoundKind() == BoundKind::FullyFixed)
      print.TraPrint("Fully Fixed bound; ");
    print.TraPrint("Bound value = %d  ; ", variable->GetBoundValue());
    print.TraPrint("Host variable = %d  ; ", variable->GetHost());
    if (!variable->IsHost())
    {
      print.TraPrint("\n");
      continue;
    }
    hosts++;
    const VyrRawCollint* list = variable->GetParasites();
    // A null list and an empty one print differently, but neither adds to the totals.
    if (list)
    {
      print.TraPrint("Num parasites = %d  ; ", list->Size());
      print.TraPrint("Parasite variable list: ");
      for (int i = 1; i <= list->Size(); i++)
        print.TraPrint("%d, ", (*list)[i]);
      mostParasites = std::max(mostParasites, list->Size());
      parasites += list->Size();
    }
    else
      print.TraPrint("No parasites.");
    if (variable->IsHeavilyConstrained())
      print.TraPrint(" Heavily constrained.");
    if (variables.IsHalved())
    {
      if (variable->GetParity() == Parity::Any)
        print.TraPrint(" Odd or even.");
      else if (variable->GetParity() == Parity::Even)
        print.TraPrint(" Even only.");
      else
        print.TraPrint(" Unknown parity.");
    }
    print.TraPrint(" Num changes = %d ; ", variable->GetChanges());
    print.TraPrint(" Final ID = %d\n", variable->GetFinalID());
  }
  print.TraPrint("\nNum independent variables = %d\n", hosts);
  print.TraPrint("Max num of shared variables per variable = %d\n", mostParasites);
  // The average is taken over all variables, not just hosts: 8 parasites among 12 variables print
  // as 0.7. The cast keeps the fraction, and the test avoids dividing by zero.
  if (count > 0)
    print.TraPrint("Average num of shared variables per variable = %5.1f\n", static_cast<double>(parasites) / count);
  // The equation system is optional here; if its printing fails, that failure becomes the result
  // of this method.
  if (_Equations)
    VYR_TRY(_Equations->PrintStatistics());
  print.TraPrint("\n\n");
  return S_OK;
}
