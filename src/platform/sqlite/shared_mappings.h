#pragma once

namespace platform::sqlite {

// Makes every connection of the process that reads a database file through memory
// mapping (PRAGMA mmap_size) share one mapping of that file, kept until its last
// connection closes. SQLite maps the file once per connection and drops the
// whole mapping each time another connection has written since its last read, so
// each reader otherwise maps in again, page by page, what the others already have.
// Connections opened before the first call keep SQLite's own mapping. Idempotent and
// thread-safe; does nothing where the system has no such mapping.
void shareFileMappings();

}  // namespace platform::sqlite
