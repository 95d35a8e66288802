#include "platform/Interpreter.h"

#include <ghostscript/gserrors.h>
#include <ghostscript/iapi.h>

#include <cstdlib>

namespace platform {

Interpreter::~Interpreter() { Release(); }

void Interpreter::PermitReading(const std::string& path) { readable_.push_back(path); }

int Interpreter::Initialise(InterpreterCallback callback, int argc, char** argv) {
  if (instance_ != nullptr) return gs_error_Fatal;
  callback_ = callback;
  int code = gsapi_new_instance(&instance_, this);
  if (code < 0) {
    instance_ = nullptr;
    return code;
  }
  // The interpreter has one text channel for its callback: error reports
  // go the same way as ordinary output.
  code = gsapi_set_stdio(instance_, &Interpreter::ReadInput, &Interpreter::WriteOutput,
                         &Interpreter::WriteOutput);
  for (const std::string& path : readable_) {
    if (code == 0) code = gsapi_add_control_path(instance_, GS_PERMIT_FILE_READING, path.c_str());
  }
  if (code == 0) code = gsapi_init_with_args(instance_, argc, argv);
  if (code != 0) {
    Release();
    return code;
  }
  ForbidScratchFolder();
  return 0;
}

int Interpreter::Begin() {
  if (instance_ == nullptr) return gs_error_Fatal;
  int exitCode = 0;
  return gsapi_run_string_begin(instance_, 0, &exitCode);
}

int Interpreter::Execute(const char* text, unsigned length) {
  if (instance_ == nullptr) return gs_error_Fatal;
  int exitCode = 0;
  const int code = gsapi_run_string_continue(instance_, text, length, 0, &exitCode);
  return code == gs_error_NeedInput ? 0 : code;
}

int Interpreter::End() {
  if (instance_ == nullptr) return gs_error_Fatal;
  int exitCode = 0;
  return gsapi_run_string_end(instance_, 0, &exitCode);
}

int Interpreter::ShutDown() {
  if (instance_ == nullptr) return gs_error_Fatal;
  const int code = gsapi_exit(instance_);
  gsapi_delete_instance(instance_);
  instance_ = nullptr;
  return code;
}

int Interpreter::ReadInput(void* self, char* buffer, int length) {
  auto* interpreter = static_cast<Interpreter*>(self);
  if (interpreter->callback_ == nullptr || length <= 0) return 0;
  return interpreter->callback_(kInterpreterStdin, buffer, static_cast<unsigned long>(length));
}

int Interpreter::WriteOutput(void* self, const char* text, int length) {
  auto* interpreter = static_cast<Interpreter*>(self);
  if (interpreter->callback_ == nullptr || length <= 0) return length;
  // The callback only reads the output text.
  return interpreter->callback_(kInterpreterStdout, const_cast<char*>(text),
                                static_cast<unsigned long>(length));
}

// In its safe mode the interpreter still lets every job read and write
// anything in the temporary folder, where it keeps its own scratch files.
// Those scratch files do not need that permission (the library opens them
// itself), and a stored document must not see or leave files there, so
// the folder is taken off the permitted lists again.
void Interpreter::ForbidScratchFolder() {
  std::vector<std::string> folders{"/tmp"};
  for (const char* name : {"TMPDIR", "TEMP"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') folders.emplace_back(value);
  }
  for (const std::string& folder : folders) {
    const std::string pattern = folder + "/*";
    for (int type : {GS_PERMIT_FILE_READING, GS_PERMIT_FILE_WRITING, GS_PERMIT_FILE_CONTROL}) {
      gsapi_remove_control_path(instance_, type, pattern.c_str());
    }
  }
}

void Interpreter::Release() {
  if (instance_ == nullptr) return;
  gsapi_exit(instance_);
  gsapi_delete_instance(instance_);
  instance_ = nullptr;
}

}  // namespace platform
