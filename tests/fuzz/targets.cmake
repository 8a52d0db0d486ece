# The fuzz targets: each is <name>_fuzz.cpp here, with its kept corpus in corpus/<name>.
set(DUZARER_FUZZ_TARGETS note_file timestamp search_query text_search update_reply names request_head)
