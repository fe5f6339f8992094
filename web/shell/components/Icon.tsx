import type { CSSProperties, HTMLAttributes } from 'react';

export interface IconProps extends HTMLAttributes<HTMLElement> {
  name: string;
  size?: number | string;
  color?: string;
  active?: boolean;
  hoverable?: boolean;
}

/** An icon drawn by its stylesheet class, e.g. "i-lucide:copy". */
export function Icon({ name, className, size, color, active, hoverable, style, ...rest }: IconProps) {
  const classes = [
    name,
    className,
    'inline-flex',
    active && 'text-primary',
    hoverable && 'cursor-pointer transition hover:text-primary',
  ].filter(Boolean);
  const own: CSSProperties = { color, width: size, height: size };
  return <i className={classes.join(' ')} style={{ ...own, ...style }} {...rest} />;
}
