// The process-wide INI object. It is never destroyed, so the write-back at exit finds it
// whatever order the other objects of the process end in.
#include "system/ini_commands.h"

#include "core/last_error.h"
#include "core/process_end.h"
#include "core/str.h"
#include "system/file_commands.h"

IniObject& GetIniObject() {
  static IniObject* const object = [] {
    // A write-back that fails at the end leaves the exit status alone, as one during the run
    // only sets the last error.
    InstallEndOfProcessStep(EndOfProcessStep::IniWriteBack, [] {
      IniFlush();
      return true;
    });
    return new IniObject();
  }();
  return *object;
}

void IniOpen(const Str& name) {
  FlushFileChannels();
  IniObject& ini = GetIniObject();
  if (!IniWriteBack(ini)) SetLastErrorCode(3);
  if (RawTextLength(name.data) == 0) {
    IniClear(ini);
  } else {
    IniLoad(ini, name);
  }
}

Str IniGet(const Str& section, const Str& key, const Str& fallback) {
  return IniLookup(GetIniObject(), section, key, fallback);
}

void IniPut(const Str& section, const Str& key, const Str& value) {
  // An empty key deletes the section: there is no pair to hold.
  if (RawTextLength(key.data) != 0 && !IniCanHold(section, key, value)) {
    SetLastErrorCode(7);
    return;
  }
  IniChangeObject(GetIniObject(), section, key, value);
}

void IniFlush() {
  IniObject& ini = GetIniObject();
  IniWriteBack(ini);
  IniClear(ini);
}
