#include "platform/file.hpp"

#include "platform/errors.hpp"
#include "platform/http.hpp"
#include "platform/runtime.hpp"

namespace rt {

namespace fs = std::filesystem;

File::File(fs::path nativePath) : path_(std::move(nativePath)) {}

File File::applicationStorageDirectory() {
  fs::path dir = fs::absolute(Runtime::current().dataDir() / "app-storage");
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw IOError(2038, "File I/O Error.");
  return File(dir);
}

File File::resolvePath(const std::string& path) const { return File((path_ / path).lexically_normal()); }

bool File::exists() const {
  std::error_code ec;
  return !path_.empty() && fs::exists(path_, ec);
}

std::string File::url() const {
  return "file://" + percentEncode(fs::absolute(path_).generic_string(), "/");
}

void FileStream::open(const File& file, std::string_view fileMode) {
  close();
  if (fileMode == FileMode::READ) {
    std::error_code ec;
    if (!fs::is_regular_file(file.path(), ec)) throw IOError(3003, "File or directory does not exist.");
    stream_.open(file.path(), std::ios::in | std::ios::binary);
    if (!stream_) throw IOError(2038, "File I/O Error.");
    size_ = static_cast<size_t>(fs::file_size(file.path(), ec));
    position_ = 0;
    mode_ = Mode::Read;
  } else if (fileMode == FileMode::WRITE) {
    std::error_code ec;
    if (file.path().has_parent_path()) fs::create_directories(file.path().parent_path(), ec);
    stream_.open(file.path(), std::ios::out | std::ios::binary | std::ios::trunc);
    if (!stream_) throw IOError(2038, "File I/O Error.");
    mode_ = Mode::Write;
  } else {
    throw ArgumentError(2008, "Parameter fileMode must be one of the accepted values.");
  }
}

void FileStream::writeBytes(const ByteArray& bytes, size_t offset, size_t length) {
  if (mode_ == Mode::Closed) throw IOError(2029, "This URLStream object does not have a stream opened.");
  if (mode_ != Mode::Write) throw IOError(2037, "Functions called in incorrect sequence, or earlier call was unsuccessful.");
  if (offset > bytes.size()) return;
  if (length == 0 || length > bytes.size() - offset) length = bytes.size() - offset;
  stream_.write(reinterpret_cast<const char*>(bytes.data() + offset), static_cast<std::streamsize>(length));
  if (!stream_) throw IOError(2038, "File I/O Error.");
}

void FileStream::readBytes(ByteArray& bytes, size_t offset, size_t length) {
  if (mode_ == Mode::Closed) throw IOError(2029, "This URLStream object does not have a stream opened.");
  if (mode_ != Mode::Read) throw IOError(2037, "Functions called in incorrect sequence, or earlier call was unsuccessful.");
  if (length == 0) length = bytesAvailable();
  if (length > bytesAvailable()) throw IOError(2030, "End of file was encountered.");
  if (bytes.size() < offset + length) bytes.resize(offset + length);
  stream_.read(reinterpret_cast<char*>(bytes.data() + offset), static_cast<std::streamsize>(length));
  if (static_cast<size_t>(stream_.gcount()) != length) throw IOError(2038, "File I/O Error.");
  position_ += length;
}

size_t FileStream::bytesAvailable() const { return mode_ == Mode::Read ? size_ - position_ : 0; }

void FileStream::close() {
  if (mode_ == Mode::Closed) return;
  stream_.close();
  mode_ = Mode::Closed;
  size_ = position_ = 0;
}

}  // namespace rt
