/*
 * Keeps one mutable call table, built on first use and shared program-wide.
 */
#include "storage/FileOperations.h"

#include <unistd.h>

#include <cstdio>

namespace storage {

FileOperations& file_operations() {
  static FileOperations operations{::write, ::fsync, ::rename};
  return operations;
}

}  // namespace storage
