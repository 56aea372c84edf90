// The base of user-facing errors: a message key in a catalog, an error type (its severity), and the
// parameters put into the message. The text comes from the message catalogs (VyrMsgCatalog): the
// diagnostic parameters fill it, or the request parameters when no diagnostic one is given.
//
// Errors are reference counted; the creator holds the first reference.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrUnicodeString.h"

#include <string>
#include <vector>

class VyrError : public VyrBaseUnknown
{
public:
  VyrError(const char* key, const char* catalog);

  const std::string& GetKey() const { return _key; }
  const std::string& GetCatalog() const { return _catalog; }

  // The error type: 1 information, 2 error, 3 warning (the values the meshers use).
  void SetInformationOnErrorType(int type) { _type = type; }
  int GetInformationOnErrorType() const { return _type; }

  // The parameters /p1 .. /pn of the message, replacing those given before.
  void SetNLSRequestParams(int count, const VyrUnicodeString* parameters);
  void SetNLSRequestParams(int count, const VyrUnicodeString& p1, const VyrUnicodeString& p2 = {},
                           const VyrUnicodeString& p3 = {}, const VyrUnicodeString& p4 = {});
  void SetNLSDiagnosticParams(int count, const VyrUnicodeString* parameters);
  void SetNLSDiagnosticParams(int count, const VyrUnicodeString& p1, const VyrUnicodeString& p2 = {},
                              const VyrUnicodeString& p3 = {}, const VyrUnicodeString& p4 = {});
  const std::vector<VyrUnicodeString>& GetNLSRequestParams() const { return _request; }
  const std::vector<VyrUnicodeString>& GetNLSDiagnosticParams() const { return _diagnostic; }

  // The message built from the catalog; the key itself when the catalog has no text for it.
  VyrUnicodeString GetNLSMessage() const;

  // The last-error store: the error that a failing service left for its result code. Set takes a
  // reference (and releases the error held before); Get hands the error held for hr over to the
  // caller, who releases it, and leaves the store empty; null when none is held for hr.
  static void VyrSetLastError(HRESULT hr, VyrError* error);
  static VyrError* VyrGetLastError(HRESULT hr);

protected:
  ~VyrError() override = default;

private:
  std::string _key;
  std::string _catalog;
  int _type = 2;
  std::vector<VyrUnicodeString> _request;
  std::vector<VyrUnicodeString> _diagnostic;
};
