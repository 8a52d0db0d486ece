/*
 * Registers ocr_image, an async command that recognises text in the data bytes and returns its
 * lines, with boxes, as JSON.
 */
#include "commands/command_table.h"
#include "commands/modules.h"
#include "ocr/text_recognition.h"

namespace duzarer {

void register_ocr_commands(CommandTable& table) {
    table.add({"ocr_image", Mode::Async, {{"data", ArgType::Bytes}}, [](CommandContext&, const Args& args) {
                   return text_lines_json(recognise_text(args.bytes("data")));
               }});
}

}  // namespace duzarer
