#pragma once
// What the Windows 9x kernel gives the QXIO driver: its linear memory, the I/O supervisor (IOS)
// with the routines of the linkage block it fills at registration, the virtual machine
// manager's pages, mutexes and critical section, and nested V86 execution of INT 13h with the
// V86 memory manager's buffers. The driver reaches the kernel only through this interface, so
// it runs against a simulated kernel (driver/sim) as well as against the real one.
#include <cstdint>

namespace bravik::driver {

using LinearAddress = std::uint32_t;

// The registration packet (DRP) handed to IOS_Register.
struct RegistrationPacket {
  char eyecatcher[8] = {'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X'};
  std::uint32_t loadGroupMask = 0x100;
  std::uint16_t result = 0;  // written by IOS: 1 registered
};

// An IOS service request through the linkage block's service routine. Function 8 walks the
// device control blocks (previousDcb in, foundDcb out, of dcbType); function 2 creates an I/O
// packet of packetSize bytes whose request block lies at requestOffset (packet out); function 4
// releases `packet`.
struct ServicePacket {
  std::uint16_t function = 0;
  std::uint16_t result = 0;
  LinearAddress previousDcb = 0;
  LinearAddress foundDcb = 0;
  std::uint8_t dcbType = 0;
  std::uint16_t packetSize = 0;
  std::uint16_t requestOffset = 0;
  LinearAddress packet = 0;
  std::uint8_t flags = 0;
};
inline constexpr std::uint16_t kServiceCreatePacket = 2;
inline constexpr std::uint16_t kServiceReleasePacket = 4;
inline constexpr std::uint16_t kServiceNextDcb = 8;

// The V86 client registers of a nested INT 13h.
struct ClientRegisters {
  std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0;
  std::uint16_t ds = 0, es = 0;
  bool carry = false;

  std::uint8_t ah() const { return static_cast<std::uint8_t>(eax >> 8); }
  std::uint8_t al() const { return static_cast<std::uint8_t>(eax); }
  std::uint8_t ch() const { return static_cast<std::uint8_t>(ecx >> 8); }
  std::uint8_t cl() const { return static_cast<std::uint8_t>(ecx); }
  std::uint8_t dh() const { return static_cast<std::uint8_t>(edx >> 8); }
  std::uint8_t dl() const { return static_cast<std::uint8_t>(edx); }
};

// The page-allocation flags the read buffer asks for: use the alignment mask, physically
// contiguous, fixed.
inline constexpr std::uint32_t kPageFlagsLockedBuffer = 0x0E;
inline constexpr std::uint32_t kPageSize = 4096;

class KernelServices {
 public:
  virtual ~KernelServices() = default;

  // Linear memory; false when any byte of the range is not mapped.
  virtual bool readMemory(LinearAddress address, void* to, std::uint32_t size) = 0;
  virtual bool writeMemory(LinearAddress address, const void* from, std::uint32_t size) = 0;

  // IOS_Register, and the linkage block's routines: the service routine (its first word), the
  // internal-request routine (fourth) and the criteria routine for internal requests (sixth).
  virtual void iosRegister(RegistrationPacket& packet) = 0;
  virtual void iosService(ServicePacket& packet) = 0;
  virtual void iosInternalRequest(LinearAddress packet, LinearAddress dcb) = 0;
  virtual std::uint32_t iosCriteria(LinearAddress packet) = 0;

  // _PageAllocate (0 when refused) and _PageFree.
  virtual LinearAddress pageAllocate(std::uint32_t pages, std::uint32_t flags, std::uint32_t alignMask,
                                     std::uint32_t minPhysical, std::uint32_t maxPhysical) = 0;
  virtual void pageFree(LinearAddress address) = 0;
  // _CreateMutex (0 when refused), _EnterMutex, _LeaveMutex; Begin/End_Critical_Section.
  virtual std::uint32_t createMutex() = 0;
  virtual void enterMutex(std::uint32_t mutex) = 0;
  virtual void leaveMutex(std::uint32_t mutex) = 0;
  virtual void beginCriticalSection() = 0;
  virtual void endCriticalSection() = 0;

  // V86MMGR_Allocate_Buffer: a buffer of `size` bytes in V86 memory holding a copy of `from`;
  // its V86 address (segment << 16 | offset), or false. V86MMGR_Free_Buffer copies it back into
  // `to` (when not null) and frees it.
  virtual bool allocateV86Buffer(const void* from, std::uint32_t size, std::uint32_t& v86Address) = 0;
  virtual void freeV86Buffer(std::uint32_t v86Address, void* to, std::uint32_t size) = 0;
  // Saves the client state, runs INT 13h in nested V86 execution with `registers` (which
  // receive the registers afterwards), ends the nested execution and restores the client state.
  virtual void nestedInt13(ClientRegisters& registers) = 0;
};

}  // namespace bravik::driver
