/* The sanitizer build's UBSan check data and type descriptors (one section each
   with -fdata-sections) in read-only pages of their own: leak checking scans every
   writable segment for pointers at each exit, and this data holds none to the
   heap. A report writes into its check's data, so
   platform/runtime/SanitizerCheckData.cpp makes the check data writable again at
   load; the type descriptors are only read. Data naming other objects' symbols
   comes first: in an executable it is all the loader writes, in a few pages. */
SECTIONS
{
  .velk_check_data (READONLY) : ALIGN(4096)
  {
    __velk_check_data_start = .;
    *(.data.rel..Lubsan_data*)
    *(.data.rel.local..Lubsan_data*)
    . = ALIGN(4096);
    __velk_check_data_end = .;
  }
  .velk_check_types (READONLY) :
  {
    *(.data..Lubsan_type*)
  }
}
INSERT AFTER .gcc_except_table;
