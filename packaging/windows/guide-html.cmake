# Makes the guide to reading the output a page of its own for Windows users, who have no viewer
# for Markdown: cmark-gfm turns the guide, with its tables, into HTML, and this wraps it in a whole
# page.
#   cmake -DCMARK=... -DGUIDE=reading-the-output.md -DPAGE=reading-the-output.html -P guide-html.cmake
execute_process(COMMAND "${CMARK}" --extension table --to html "${GUIDE}" OUTPUT_VARIABLE body
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cmark-gfm could not read ${GUIDE}")
endif()
# The comments that name the examples the guide's sessions quote are no reader's.
string(REPLACE "<!-- raw HTML omitted -->\n" "" body "${body}")
file(WRITE "${PAGE}" "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<meta name=\"color-scheme\" content=\"light dark\">
<title>Reading Quern's output</title>
<style>
body { font-family: system-ui, sans-serif; line-height: 1.5; max-width: 52rem; margin: 2rem auto;
       padding: 0 1rem; }
pre { overflow-x: auto; padding: 0.75rem; border: 1px solid #8884; }
code, pre { font-family: Consolas, \"DejaVu Sans Mono\", monospace; }
table { border-collapse: collapse; }
th, td { border: 1px solid #8886; padding: 0.2rem 0.6rem; }
</style>
</head>
<body>
${body}</body>
</html>
")
