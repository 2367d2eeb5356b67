#include "platform/sqlite/shared_mappings.h"

#include <sqlite3.h>

#include <QtGlobal>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <utility>
#endif

namespace platform::sqlite {

#if defined(Q_OS_UNIX)

namespace {

// Address space reserved for one file: pages past it are read as SQLite reads
// unmapped pages. Reserving costs no memory.
constexpr sqlite3_int64 kReserved = sqlite3_int64(2) << 30;

// One file's mapping, shared by every connection of the process to it.
struct Mapping {
  const char* base = nullptr;
  // Bytes known to lie within the file: a page past the end of a file must not be
  // touched through its mapping.
  std::atomic<sqlite3_int64> inFile{0};
  int users = 0;
};

std::mutex registryMutex;
std::map<std::pair<dev_t, ino_t>, Mapping*>& registry() {
  static auto* files = new std::map<std::pair<dev_t, ino_t>, Mapping*>;
  return *files;
}

// Our file: the system VFS's own file follows it in the same allocation.
struct File {
  sqlite3_file base;
  const char* name;  // a main database file's, valid until it closes; else null
  Mapping* mapping;  // null until the connection maps the file, or if it cannot
  std::pair<dev_t, ino_t> key;
  sqlite3_int64 limit;  // the connection's mmap_size
};

constexpr std::size_t kHeader = (sizeof(File) + 15) / 16 * 16;

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kHeader); }
File* ours(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

sqlite3_vfs* systemVfs = nullptr;

Mapping* acquire(const char* path, std::pair<dev_t, ino_t>& key) {
  struct stat st {};
  if (!path || stat(path, &st) != 0) return nullptr;
  key = {st.st_dev, st.st_ino};
  std::lock_guard lock(registryMutex);
  auto& files = registry();
  if (auto it = files.find(key); it != files.end()) {
    ++it->second->users;
    return it->second;
  }
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  void* base = mmap(nullptr, static_cast<std::size_t>(kReserved), PROT_READ, MAP_SHARED, fd, 0);
  close(fd);  // the mapping keeps the file
  if (base == MAP_FAILED) return nullptr;
  auto* m = new Mapping;
  m->base = static_cast<const char*>(base);
  m->users = 1;
  files.emplace(key, m);
  return m;
}

void release(Mapping* m, const std::pair<dev_t, ino_t>& key) {
  std::lock_guard lock(registryMutex);
  if (--m->users > 0) return;
  registry().erase(key);
  munmap(const_cast<char*>(m->base), static_cast<std::size_t>(kReserved));
  delete m;
}

// The file's size as the system VFS sees it now.
int refreshSize(sqlite3_file* f) {
  sqlite3_int64 size = 0;
  sqlite3_file* r = real(f);
  const int rc = r->pMethods->xFileSize(r, &size);
  if (rc == SQLITE_OK) ours(f)->mapping->inFile.store(size, std::memory_order_release);
  return rc;
}

// ---- I/O methods: the system file's, but for fetching pages ----

int xClose(sqlite3_file* f) {
  File* file = ours(f);
  if (file->mapping) release(file->mapping, file->key);
  file->mapping = nullptr;
  sqlite3_file* r = real(f);
  return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int xRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) { return real(f)->pMethods->xRead(real(f), buf, n, at); }
int xWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
  return real(f)->pMethods->xWrite(real(f), buf, n, at);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
  // Pages past the new end leave what may be fetched before the file shrinks.
  if (ours(f)->mapping) {
    std::atomic<sqlite3_int64>& inFile = ours(f)->mapping->inFile;
    sqlite3_int64 was = inFile.load(std::memory_order_acquire);
    while (was > size && !inFile.compare_exchange_weak(was, size, std::memory_order_acq_rel)) {
    }
  }
  return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int xLock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int xUnlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) {
  File* file = ours(f);
  if (op != SQLITE_FCNTL_MMAP_SIZE || !file->name) return real(f)->pMethods->xFileControl(real(f), op, arg);
  const sqlite3_int64 wanted = *static_cast<sqlite3_int64*>(arg);
  const int rc = real(f)->pMethods->xFileControl(real(f), op, arg);
  if (rc != SQLITE_OK || wanted < 0) return rc;
  file->limit = wanted < kReserved ? wanted : kReserved;
  // Mapped once a connection asks for it; SQLite's own mapping serves a file that
  // cannot be mapped here.
  if (file->limit > 0 && !file->mapping) file->mapping = acquire(file->name, file->key);
  return rc;
}
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }

int xFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
  *out = nullptr;
  File* file = ours(f);
  if (!file->mapping) return real(f)->pMethods->xFetch(real(f), at, n, out);
  const sqlite3_int64 end = at + n;
  if (end > file->limit) return SQLITE_OK;  // read as an unmapped page
  if (end > file->mapping->inFile.load(std::memory_order_acquire)) {
    // The file may have grown since.
    if (const int rc = refreshSize(f); rc != SQLITE_OK) return rc;
    if (end > file->mapping->inFile.load(std::memory_order_acquire)) return SQLITE_OK;
  }
  *out = const_cast<char*>(file->mapping->base + at);
  return SQLITE_OK;
}

int xUnfetch(sqlite3_file* f, sqlite3_int64 at, void* page) {
  File* file = ours(f);
  if (!file->mapping) return real(f)->pMethods->xUnfetch(real(f), at, page);
  // A page handed back needs nothing. Without one SQLite asks to drop the whole
  // mapping, as it does when another connection has written: the mapping is kept,
  // and only the file's size is learnt again, in case it shrank.
  if (page) return SQLITE_OK;
  return refreshSize(f);
}

const sqlite3_io_methods kMethods = {
    3,         xClose,    xRead,       xWrite,  xTruncate, xSync,   xFileSize,
    xLock,     xUnlock,   xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics,
    xShmMap,   xShmLock,  xShmBarrier, xShmUnmap, xFetch,  xUnfetch,
};

// ---- The VFS: the system one's, but for opening files ----

int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  File* file = ours(f);
  file->name = nullptr;
  file->mapping = nullptr;
  file->limit = 0;
  sqlite3_file* r = real(f);
  r->pMethods = nullptr;
  const int rc = systemVfs->xOpen(systemVfs, name, r, flags, outFlags);
  // Closed through us whenever the system file needs closing, even after a failure.
  f->pMethods = r->pMethods ? &kMethods : nullptr;
  if (rc != SQLITE_OK || !r->pMethods) return rc;
  if ((flags & SQLITE_OPEN_MAIN_DB) && r->pMethods->iVersion >= 3) file->name = name;
  return SQLITE_OK;
}
int vfsDelete(sqlite3_vfs*, const char* name, int syncDir) { return systemVfs->xDelete(systemVfs, name, syncDir); }
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return systemVfs->xAccess(systemVfs, name, flags, out);
}
int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return systemVfs->xFullPathname(systemVfs, name, size, out);
}
void* vfsDlOpen(sqlite3_vfs*, const char* name) { return systemVfs->xDlOpen(systemVfs, name); }
void vfsDlError(sqlite3_vfs*, int size, char* out) { systemVfs->xDlError(systemVfs, size, out); }
void (*vfsDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
  return systemVfs->xDlSym(systemVfs, handle, symbol);
}
void vfsDlClose(sqlite3_vfs*, void* handle) { systemVfs->xDlClose(systemVfs, handle); }
int vfsRandomness(sqlite3_vfs*, int size, char* out) { return systemVfs->xRandomness(systemVfs, size, out); }
int vfsSleep(sqlite3_vfs*, int micros) { return systemVfs->xSleep(systemVfs, micros); }
int vfsCurrentTime(sqlite3_vfs*, double* out) { return systemVfs->xCurrentTime(systemVfs, out); }
int vfsGetLastError(sqlite3_vfs*, int size, char* out) { return systemVfs->xGetLastError(systemVfs, size, out); }
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return systemVfs->xCurrentTimeInt64(systemVfs, out); }
int vfsSetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
  return systemVfs->xSetSystemCall(systemVfs, name, call);
}
sqlite3_syscall_ptr vfsGetSystemCall(sqlite3_vfs*, const char* name) {
  return systemVfs->xGetSystemCall(systemVfs, name);
}
const char* vfsNextSystemCall(sqlite3_vfs*, const char* name) { return systemVfs->xNextSystemCall(systemVfs, name); }

bool registerVfs() {
  systemVfs = sqlite3_vfs_find(nullptr);
  // Every call below is the system VFS's: ours needs all of them.
  if (!systemVfs || systemVfs->iVersion < 3 || !systemVfs->xCurrentTimeInt64 || !systemVfs->xSetSystemCall)
    return false;
  static sqlite3_vfs vfs{};
  vfs.iVersion = 3;
  vfs.szOsFile = static_cast<int>(kHeader) + systemVfs->szOsFile;
  vfs.mxPathname = systemVfs->mxPathname;
  vfs.zName = "velmaron-shared-mappings";
  vfs.xOpen = vfsOpen;
  vfs.xDelete = vfsDelete;
  vfs.xAccess = vfsAccess;
  vfs.xFullPathname = vfsFullPathname;
  vfs.xDlOpen = vfsDlOpen;
  vfs.xDlError = vfsDlError;
  vfs.xDlSym = vfsDlSym;
  vfs.xDlClose = vfsDlClose;
  vfs.xRandomness = vfsRandomness;
  vfs.xSleep = vfsSleep;
  vfs.xCurrentTime = vfsCurrentTime;
  vfs.xGetLastError = vfsGetLastError;
  vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
  vfs.xSetSystemCall = vfsSetSystemCall;
  vfs.xGetSystemCall = vfsGetSystemCall;
  vfs.xNextSystemCall = vfsNextSystemCall;
  return sqlite3_vfs_register(&vfs, 1) == SQLITE_OK;
}

}  // namespace

void shareFileMappings() {
  static const bool registered = registerVfs();
  (void)registered;
}

#else

void shareFileMappings() {}

#endif

}  // namespace platform::sqlite
