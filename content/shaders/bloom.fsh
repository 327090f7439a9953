// Glow: the sprite brightened and lifted towards white, for stones that are being combined
// and the star of the loading screen. Colours are premultiplied, so light never exceeds alpha.
#ifdef GL_ES
precision mediump float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

uniform sampler2D u_texture;

void main() {
    vec4 c = texture2D(u_texture, v_texCoord) * v_fragmentColor;
    c.rgb = min(vec3(c.a), c.rgb * 1.35 + vec3(0.047) * c.a);
    gl_FragColor = c;
}
