#pragma once
// Constants of the zip container shared by the reader and the writer
// (APPNOTE.TXT: local header, central directory header, end record).

#include <cstdint>

namespace wisp::zip {

// Compression methods this package knows.
enum class Method : uint16_t {
  kStored = 0,
  kDeflate = 8,
};

inline constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
inline constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
inline constexpr uint32_t kEndSignature = 0x06054b50;
inline constexpr uint32_t kZip64EndSignature = 0x06064b50;
inline constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
inline constexpr uint32_t kDataDescriptorSignature = 0x08074b50;

inline constexpr size_t kLocalHeaderSize = 30;
inline constexpr size_t kCentralHeaderSize = 46;
inline constexpr size_t kEndSize = 22;
inline constexpr size_t kZip64LocatorSize = 20;
inline constexpr size_t kZip64EndSize = 56;

// General-purpose flag bits.
inline constexpr uint16_t kFlagEncrypted = 0x0001;
inline constexpr uint16_t kFlagDataDescriptor = 0x0008;
inline constexpr uint16_t kFlagStrongEncryption = 0x0040;
inline constexpr uint16_t kFlagUtf8 = 0x0800;
inline constexpr uint16_t kFlagMaskedHeader = 0x2000;

// "Version made by": the host system in the high byte.
inline constexpr uint16_t kHostMsDos = 0;
inline constexpr uint16_t kHostUnix = 3;

// External attributes: the MS-DOS directory bit, and Unix mode bits in the high half.
inline constexpr uint32_t kDosDirectory = 0x10;
inline constexpr uint32_t kUnixTypeMask = 0170000;
inline constexpr uint32_t kUnixRegular = 0100000;
inline constexpr uint32_t kUnixDirectory = 0040000;
inline constexpr uint32_t kUnixSymlink = 0120000;

// The largest value of a 32-bit size or offset field; 0xFFFFFFFF means "see Zip64".
inline constexpr uint32_t kZip64Marker32 = 0xFFFFFFFF;
inline constexpr uint16_t kZip64Marker16 = 0xFFFF;

}  // namespace wisp::zip
