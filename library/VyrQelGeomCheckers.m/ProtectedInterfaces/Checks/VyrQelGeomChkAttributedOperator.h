// The base of the geometry check operators: the parameters it accepts by name, the facade that made
// it and its state. Assigning an accepted parameter makes the next Run compute again.
//
// Run starts the same way in every operator (BeginRun): done runs keep their results, a run that
// stopped in error fails until a parameter is assigned again, else the results are cleared.
#pragma once

#include "VyrListValVyrUnicodeString.h"
#include "VyrQelGeomChkOperator.h"

class VyrQelGeomChkAttribute;
class VyrQelGeomDBManager;
class VyrQelGeometryCheckers;

enum class VyrQelGeomChkState : int {
  NotRun = 0,
  Running = 1,  // running, or stopped in error
  Done = 2,
};

class VyrQelGeomChkAttributedOperator : public VyrQelGeomChkOperator
{
public:
  explicit VyrQelGeomChkAttributedOperator(VyrQelGeometryCheckers* checkers) : _checkers(checkers) {}

  // E_FAIL, with the line "Invalid naname attribute for operator: NAME" printed, for a name the
  // operator does not accept.
  HRESULT SetDoubleAttribute(const VyrUnicodeString& name, double value) override;
  HRESULT SetIntAttribute(const VyrUnicodeString& name, int value) override;
  // E_FAIL when no value of that name and type was assigned.
  HRESULT GetDoubleAttribute(const VyrUnicodeString& name, double& value) override;
  HRESULT GetIntAttribute(const VyrUnicodeString& name, int& value) override;

  // Declares the accepted names.
  virtual HRESULT Init() { return DeclareAttributes(); }
  virtual HRESULT DeclareAttributes() = 0;

  VyrQelGeomChkState GetState() const { return _state; }
  VyrQelGeometryCheckers* GetCheckers() const { return _checkers; }
  // Called by a facade that goes while a caller still holds the operator: its runs then fail.
  void ForgetCheckers() { _checkers = nullptr; }

protected:
  ~VyrQelGeomChkAttributedOperator() override;

  // Detaches and releases every result.
  HRESULT ClearResults();
  // The common start of a run: S_FALSE when the run is done already (its results kept), E_FAIL
  // when it stopped in error or the facade, its manager or (when asked) its database is missing;
  // else S_OK with the results cleared and the state Running.
  HRESULT BeginRun(bool needsDatabase);
  VyrQelGeomDBManager* GetManager() const;
  void SetState(VyrQelGeomChkState state) { _state = state; }
  // A new result of a kind, put at the front of the list.
  template <class Result>
  Result* AddResult()
  {
    auto* result = new Result(GetFirstResult(), this);
    Added(result);
    return result;
  }

  VyrListValVyrUnicodeString _names;

private:
  HRESULT Accepted(const VyrUnicodeString& name);
  void Added(VyrQelGeomChkResult* result);

  VyrQelGeometryCheckers* _checkers;
  VyrQelGeomChkState _state = VyrQelGeomChkState::NotRun;
  VyrQelGeomChkAttribute* _attributes = nullptr;
};
