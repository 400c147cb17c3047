" Vim syntax file
" Language: vexor build script (*.vxr, vexor, .vexor, .vexors)

if exists("b:current_syntax")
  finish
endif
let s:cpo_save = &cpo
set cpo&vim

" Names, macros and section labels compare with case; only directive keywords, keep, exists
" and the block tags do not, and those patterns say so with \c.
syn case match
" Scripts are small, and a text block or a long message can hide the context of any line.
syn sync fromstart

" $(NAME): the name runs to the first ')' and holds anything but a line break.
syn match vexorMacroRef /\$([^)\r\n]*)/
syn match vexorMacroRefError /\$([^)\r\n]*$/

" A line's first non-blank character decides what it is.
syn match vexorComment /^\s*;.*$/ contains=vexorTodo
syn keyword vexorTodo contained TODO FIXME XXX
syn match vexorCall /^\s*\zs#\%("[^"]*"\|[^ \t\r\n+,:<=>|]*\)/
syn match vexorDepLine /^\s*\zs@.*$/ contains=vexorDepMark,vexorMacroRef,vexorMacroRefError,vexorContinuation
syn match vexorDepMark /@/ contained nextgroup=vexorDepOutput
syn match vexorDepOutput /\%("[^"]*"\|[^ \t\r\n,+:<=>|]\+\)/ contained contains=vexorMacroRef
syn match vexorCd /^\s*\zs\ccd\ze\s/
" A command line ending in ',' or '\' continues on the next line.
syn match vexorContinuation /[,\\]\s*$/

" Section headers start in the first column; the rest of the header line is ignored.
syn match vexorSection /^\[[^\]\r\n]*\]/ nextgroup=vexorIgnored
syn match vexorIgnored /.*$/ contained

" Directives: '<<' or '<', a keyword, its arguments, closed by '>' (a second '>' is usual).
" Whatever follows the close on the same line is ignored.
syn region vexorDirective matchgroup=vexorDelimiter start=/^\s*\zs<<\=/ end=/>>\=/
      \ contains=vexorUnknown,vexorKeyword,vexorExists,vexorKeep,vexorOperator,vexorString,vexorMacroRef,vexorMacroRefError
      \ nextgroup=vexorIgnored
" The keyword is the leading run of letters and digits; anything else there is an unknown
" command. Defined after vexorUnknown so that a keyword wins at the same position.
syn match vexorUnknown /\%(<[ \t+,:=|]*\)\@<=[^ \t\r\n+,:<=>|]\+/ contained
syn match vexorKeyword /\c\%(<[ \t+,:=|]*\)\@<=\%(createfile\|deletefiles\|elseif\|else\|endfor\|endif\|error\|foreach\|if\|macro\|message\|workingdir\)[[:alnum:]]\@!/ contained
syn match vexorExists /\c\%(\<\%(else\)\=if[ \t]\+\%(![ \t]*\)\=\)\@<=exists\>/ contained
syn match vexorKeep /\c\%(createfile:.*\)\@<=\<keep\>/ contained
syn match vexorOperator /+\==\|!/ contained
syn match vexorString /"[^"\r\n]*"/ contained contains=vexorMacroRef

" message and error print their text as written up to '>>', over line breaks; a single '>'
" belongs to the text.
syn region vexorMessage matchgroup=vexorDelimiter start=/^\s*\zs<<\=\ze[ \t]*\c\%(message\|error\):/ end=/>>/
      \ contains=vexorMessageKeyword,vexorMacroRef,vexorMacroRefError nextgroup=vexorIgnored
syn match vexorMessageKeyword /\c\%(<[ \t]*\)\@<=\%(message\|error\):/ contained

" A section whose first body line begins with <text> or <bin> is a block of file contents.
syn region vexorTextBlock matchgroup=vexorBlockTag start=/\c\%(^\[[^\]\r\n]*\].*\n\)\@<=<text>/ end=/\c<\/text>/
      \ contains=vexorMacroRef,vexorMacroRefError
syn region vexorBinBlock matchgroup=vexorBlockTag start=/\c\%(^\[[^\]\r\n]*\].*\n\)\@<=<bin>/ end=/\c<\/bin>/
      \ contains=vexorBinError,vexorBinByte
" Pairs of hex digits with blanks between them; anything else makes the block unreadable.
syn match vexorBinError /[^ \t\r\n]/ contained
syn match vexorBinByte /\x\x/ contained

" [MACROS]: NAME = value, NAME += value or NAME ?= value, ';' comments, until a line that begins with '['.
syn region vexorMacros matchgroup=vexorSection start=/^\[MACROS\]/ end=/^\ze\s*\[/
      \ contains=vexorIgnoredAfterMacros,vexorComment,vexorMacroName,vexorValueComment,vexorMacroRef,vexorMacroRefError,vexorContinuation
syn match vexorIgnoredAfterMacros /\%(^\[MACROS\]\)\@<=.*$/ contained
syn match vexorMacroName /^\s*\zs\%("[^"\r\n]*"\|[^ \t\r\n+?=;"[]\+\)\ze\s*[+?]\==/ contained nextgroup=vexorMacroAssign skipwhite
syn match vexorMacroAssign /[+?]\==/ contained
syn match vexorValueComment /;.*$/ contained contains=vexorTodo

hi def link vexorComment            Comment
hi def link vexorValueComment       Comment
hi def link vexorIgnored            Comment
hi def link vexorIgnoredAfterMacros Comment
hi def link vexorTodo               Todo
hi def link vexorSection            Label
hi def link vexorMacroRef           PreProc
hi def link vexorMacroRefError      Error
hi def link vexorMacroName          Identifier
hi def link vexorMacroAssign        Operator
hi def link vexorCall               Function
hi def link vexorDepMark            PreProc
hi def link vexorDepOutput          Type
hi def link vexorCd                 Statement
hi def link vexorContinuation       Special
hi def link vexorDelimiter          Delimiter
hi def link vexorKeyword            Statement
hi def link vexorMessageKeyword     Statement
hi def link vexorUnknown            Error
hi def link vexorExists             Keyword
hi def link vexorKeep               Keyword
hi def link vexorOperator           Operator
hi def link vexorString             String
hi def link vexorMessage            String
hi def link vexorBlockTag           Tag
hi def link vexorTextBlock          String
hi def link vexorBinByte            Number
hi def link vexorBinError           Error

let b:current_syntax = "vexor"

let &cpo = s:cpo_save
unlet s:cpo_save
