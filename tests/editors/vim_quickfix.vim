" Run by vim_quickfix_test.sh in a headless vim, with the manual's errorformat line before vim's
" own (whose lines follow make's directory changes). For each file named in $VEXOR_QF_RUNS (a
" captured run of vexor, its standard output and error together, as :make captures them),
" writes to $VEXOR_QF_OUT one line per valid quickfix entry: the file relative to the directory
" vim runs in, the line, the column, the type and the text.
set errorformat^=%f:%l:%c:\ %trror:\ %m
let s:out = []
for s:run in split($VEXOR_QF_RUNS)
  execute 'cgetfile ' . fnameescape(s:run)
  for s:entry in getqflist()
    if s:entry.valid
      call add(s:out, fnamemodify(bufname(s:entry.bufnr), ':.') . ':' . s:entry.lnum . ':'
            \ . s:entry.col . ': ' . s:entry.type . ': ' . s:entry.text)
    endif
  endfor
endfor
call writefile(s:out, $VEXOR_QF_OUT)
qall!
