# Completion of glyphcaster-cli's options, their values, folders and files, for bash.
_glyphcaster_cli() {
    local cur prev words cword
    _init_completion || return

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
        -o | --output | --tree)
            _filedir -d
            return
            ;;
        -r | --ramp | -w | --width | --cell-ratio | -j | --jobs | --ext)
            return
            ;;
    esac

    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--size --ramp --preset --width --cell-ratio
            --format --colors --invert --from-settings --output --tree --update --ext -0 --jobs
            --quiet --help --version' -- "$cur")
        return
    fi
    _filedir
}
complete -F _glyphcaster_cli glyphcaster-cli
