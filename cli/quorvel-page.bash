# Bash completion for quorvel-page: its options, file names where a file is asked for (the CSV
# input may stand alone), and the values where there are few. Nothing is offered where any text will do.

_quorvel_page()
{
    local cur prev words cword split
    # -s: "--encoding=utf" completes as "--encoding utf" does.
    _init_completion -s || return

    case $prev in
        --csv | --output)
            _filedir
            [[ -z $cur ]] && COMPREPLY+=(-)
            return
            ;;
        --encoding)
            COMPREPLY=($(compgen -W 'utf-8 utf-16 utf-16le utf-16be windows-1252 iso-8859-1
                iso-8859-15' -- "${cur,,}"))
            return
            ;;
        --delimiter)
            # Quoted as they are to stand on the command line.
            COMPREPLY=($(compgen -W ', \\; tab \\|' -- "$cur"))
            return
            ;;
        --columns)
            COMPREPLY=($(compgen -W '1 2 3 4 5' -- "$cur"))
            return
            ;;
        --style)
            COMPREPLY=($(compgen -W 'classic modern' -- "$cur"))
            return
            ;;
        --rows | --rows-per-page | --max-field-size | --skip-lines | --title | --author | --caption | --banner | --link | --link-text | \
            --background | --text-color)
            return
            ;;
    esac

    $split && return
    # A lone file name is the CSV input.
    if [[ $cur != -* ]]; then
        _filedir
        return
    fi
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--help --version --output --open --rows-per-page --style --columns --rows
            --scroll-text --csv --delimiter --encoding --max-field-size --no-header --skip-lines --title --author --caption
            --banner --link --link-text --background --text-color --html' -- "$cur"))
    fi
} &&
    complete -F _quorvel_page quorvel-page
