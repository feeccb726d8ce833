# Completion of glyphcaster-cli's options, their values, folders and files, for bash.
_glyphcaster_cli() {
    local cur prev words cword split
    # -s: "--format=h" completes as "--format h" does.
    _init_completion -s || return

    case $prev in
        -s | --size)
            mapfile -t COMPREPLY < <(compgen -W 'full half quarter' -- "$cur")
            return
            ;;
        -f | --format)
            mapfile -t COMPREPLY < <(compgen -W 'txt html ansi' -- "$cur")
            return
            ;;
        --preset)
            mapfile -t COMPREPLY < <(compgen -W '1 2 3 4' -- "$cur")
            return
            ;;
        --colors)
            mapfile -t COMPREPLY < <(compgen -W 'auto none 16 256 truecolor' -- "$cur")
            return
            ;;
        --symbols)
            mapfile -t COMPREPLY < <(compgen -W 'ramp shapes blocks braille' -- "$cur")
            return
            ;;
        --dither)
            mapfile -t COMPREPLY < <(compgen -W 'auto none ordered diffusion' -- "$cur")
            return
            ;;
        --shape-set)
            mapfile -t COMPREPLY < <(compgen -W 'ascii ramp' -- "$cur")
            return
            ;;
        --levels)
            # Or BLACK:WHITE, two numbers from 0 to 255.
            mapfile -t COMPREPLY < <(compgen -W 'auto' -- "$cur")
            return
            ;;
        -o | --output | --tree)
            _filedir -d
            return
            ;;
        -r | --ramp | -w | --width | --cell-ratio | -j | --jobs | --ext | --brightness | \
            --contrast | --gamma)
            return
            ;;
    esac

    # An option given as --name=value that takes none (or completion of the name itself).
    $split && return

    if [[ $cur == -* ]]; then
        # Long options that take a value are offered with "=", short ones plain, and "-" alone
        # (paths read from standard input).
        mapfile -t COMPREPLY < <(compgen -W '--size= --ramp= --preset= --width= --cell-ratio=
            --format= --colors= --invert --background --symbols= --shape-set= --dither=
            --levels= --gamma= --contrast= --brightness= --from-settings --output= --tree=
            --update --ext= --list-skipped --jobs= --quiet --help --version
            -s -r -w -f -o -u -j -q -h -0 -' \
            -- "$cur")
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi
    _filedir
}
complete -F _glyphcaster_cli glyphcaster-cli
