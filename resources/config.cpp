// STUB: placeholder so the tree links; replaced by the real implementation.
#include "resources/resources.h"
char book_white_name[TEXT_SETTING_SIZE]; char book_black_name[TEXT_SETTING_SIZE]; char bitbase_path[TEXT_SETTING_SIZE];
void read_config() {}
void allocate_tables() {}
void free_tables() {}
