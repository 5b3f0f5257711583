QUERN ERROR TEXTS 1
# The words of Quern's fatal reports. Each line is KEY=TEXT: the text runs to the end of the
# line, blanks included. Printable characters only. Keep each text short: a whole report,
# with the failing unit and the location line, holds at most 255 characters.
80=Quern error 80: no memory was left for a buffer. Close other programs and try again
94=Quern error 94: the input ended before a number was given. Give two integers, such as 5 and 3
95=Quern error 95: the report file could not be emptied. Check that it may be written to
112=Quern error 112: the number is followed by something other than a blank, comma or slash; type 42, not 42abc
113=Quern error 113: an integer such as 42 was expected, with at most 30 digits
122=Quern error 122: the report file could not be positioned for writing. Check the disk and try again
123=Quern error 123: the report file could not be closed. Check the disk and try again
124=Quern error 124: the console input could not be read. Run Quern from a terminal or a readable file
125=Quern error 125: writing failed: the disk may be full, or the output was closed. Free space, try again
126=Quern error 126: a repeat count of 0 was typed before the "*". Type an integer such as 42
137=Quern error 137: the report file or a console stream could not be opened. Check that this folder may be written to
160=Quern error 160: another program, perhaps another Quern, holds the report file. Close that program and try again
174=Quern error 174: the number lies outside the integer range -2147483648 to 2147483647. Type one inside it
column=, COLUMN 
line=The failing statement is line 
file= of 
