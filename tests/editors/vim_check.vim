" Run by vim_syntax_test.sh in a headless vim whose runtimepath holds editors/vim.
" Writes to $VEXOR_VIM_OUT: the filetype detected for each file named in $VEXOR_VIM_NAMES,
" then, for each row of $VEXOR_VIM_EXPECTED (line, text, group), the highlight group found
" at the first occurrence of that text on that line of $VEXOR_VIM_SAMPLE.
let v:errmsg = ''
filetype on
syntax on
let s:out = []
for s:name in split($VEXOR_VIM_NAMES)
  execute 'silent edit ' . fnameescape(s:name)
  call add(s:out, 'filetype ' . fnamemodify(s:name, ':t') . ' ' . (&filetype == '' ? 'NONE' : &filetype))
  silent bwipeout!
endfor
execute 'silent edit ' . fnameescape($VEXOR_VIM_SAMPLE)
for s:row in readfile($VEXOR_VIM_EXPECTED)
  if s:row =~ '^filetype '
    continue
  endif
  let [s:lnum, s:text; s:rest] = split(s:row, "\t", 1)
  let s:col = stridx(getline(s:lnum), s:text) + 1
  if s:col == 0
    let s:group = 'TEXT-NOT-ON-LINE'
  else
    let s:group = synIDattr(synID(s:lnum, s:col, 1), 'name')
  endif
  call add(s:out, s:lnum . "\t" . s:text . "\t" . (s:group == '' ? 'NONE' : s:group))
endfor
" Any error while loading or highlighting shows up as an extra line and fails the diff.
if v:errmsg != ''
  call add(s:out, 'error ' . v:errmsg)
endif
call writefile(s:out, $VEXOR_VIM_OUT)
qall!
